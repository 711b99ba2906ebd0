// The store site's requests: fixed paths on the catalogue host, over HTTPS.
#include "runenv/store_host_settings.h"
#include "site_behavior.h"

namespace lumeno::drusk {

// Supplies the fixed strings from which the exports build catalogue requests, so that the exports
// need no knowledge of the store's paths or parameter names.
CVantiroBehaviorImpl::CVantiroBehaviorImpl(std::u16string host) : host_(std::move(host)) {}

void CVantiroBehaviorImpl::getCharset(std::u16string& charset) const { charset = u"UTF-8"; }

void CVantiroBehaviorImpl::getLoginRequest(std::u16string& url, std::u16string& method) const {
  url = u"https://" + host_ + u"/xml/member_login2.asp";
  method = u"POST";
}

void CVantiroBehaviorImpl::getIdKey(std::u16string& key) const { key = u"id"; }
void CVantiroBehaviorImpl::getPasswordKey(std::u16string& key) const { key = u"password"; }
void CVantiroBehaviorImpl::getSiteParameter(std::u16string& parameter) const { parameter = u"site=Vantiro"; }

void CVantiroBehaviorImpl::getTabListRequest(std::u16string& url, std::u16string& method) const {
  // Drusk_getTabControlCount also measures the host of each tab's addresses against this URL.
  url = u"https://" + host_ + u"/xml/fetchery_tab_list.xml";
  method = u"GET";
}

void CVantiroBehaviorImpl::getTabListParameter(std::u16string& parameter) const { parameter.clear(); }
void CVantiroBehaviorImpl::getProductListMethod(std::u16string& method) const { method = u"GET"; }
void CVantiroBehaviorImpl::getDownloadParameter(std::u16string& parameter) const { parameter.clear(); }
// The download service takes the member number under this name, while the log-in reply's number is
// kept as "member_num".
void CVantiroBehaviorImpl::getUserKey(std::u16string& key) const { key = u"user_num"; }
void CVantiroBehaviorImpl::getBookKey(std::u16string& key) const { key = u"booknum"; }

CatalogueSite makeCatalogueSite(std::u16string_view siteName) {
  if (siteName == u"vantiro")
    return {std::make_unique<CVantiroBehaviorImpl>(lumeno::storeXmlHost()), std::make_unique<CVantiroUsedXmlParser>()};
  // Both members are real objects and not null, because the exports dereference them without a
  // check.
  return {std::make_unique<IBehavior>(), std::make_unique<IXmlBehavior>()};
}

}  // namespace lumeno::drusk
