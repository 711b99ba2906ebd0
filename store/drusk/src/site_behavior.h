// What depends on the store site: the requests' URLs, methods, parameter
// names and charset (`IBehavior`) and the reader of the store's XML replies
// (`IXmlBehavior`).  A handle owns one of each, made together for its site
// name by `makeCatalogueSite`.  The interfaces' own implementations are the
// do-nothing behaviour and the refusing reader a handle for an unknown site
// gets, so every log-in on it fails.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue_records.h"

namespace lumeno {
class XmlNode;
}

namespace lumeno::drusk {

class IBehavior {
 public:
  virtual ~IBehavior() = default;
  virtual void getCharset(std::u16string& charset) const { charset.clear(); }
  virtual void getLoginRequest(std::u16string& url, std::u16string& method) const {
    url.clear();
    method.clear();
  }
  virtual void getIdKey(std::u16string& key) const { key.clear(); }
  virtual void getPasswordKey(std::u16string& key) const { key.clear(); }
  virtual void getSiteParameter(std::u16string& parameter) const { parameter.clear(); }
  virtual void getTabListRequest(std::u16string& url, std::u16string& method) const {
    url.clear();
    method.clear();
  }
  virtual void getTabListParameter(std::u16string& parameter) const { parameter.clear(); }
  virtual void getProductListMethod(std::u16string& method) const { method.clear(); }
  virtual void getDownloadParameter(std::u16string& parameter) const { parameter.clear(); }
  virtual void getUserKey(std::u16string& key) const { key.clear(); }
  virtual void getBookKey(std::u16string& key) const { key.clear(); }
};

class IXmlBehavior {
 public:
  virtual ~IXmlBehavior() = default;
  // On success memberParameter becomes "member_num=<number>".
  virtual bool readLoginReply(std::u16string_view /*reply*/, std::u16string& /*memberParameter*/,
                              bool& /*adult*/) {
    return false;
  }
  virtual bool readTabList(std::u16string_view /*reply*/, std::vector<CTabList>& /*tabs*/) { return false; }
  virtual bool readProductList(std::u16string_view /*reply*/, std::vector<CProduct>& /*products*/) {
    return false;
  }
  virtual bool readDownloadReply(std::u16string_view /*reply*/, std::u16string& /*fileUrl*/) { return false; }
  virtual void getLastError(std::u16string& /*error*/) const {}
};

// The store's own site.  Its host is the "XmlHost" setting
// (lumeno::storeXmlHost, runenv/store_host_settings.h) read when the behaviour is
// made.
class CVantiroBehaviorImpl : public IBehavior {
 public:
  explicit CVantiroBehaviorImpl(std::u16string host);
  void getCharset(std::u16string& charset) const override;
  void getLoginRequest(std::u16string& url, std::u16string& method) const override;
  void getIdKey(std::u16string& key) const override;
  void getPasswordKey(std::u16string& key) const override;
  void getSiteParameter(std::u16string& parameter) const override;
  void getTabListRequest(std::u16string& url, std::u16string& method) const override;
  void getTabListParameter(std::u16string& parameter) const override;
  void getProductListMethod(std::u16string& method) const override;
  void getDownloadParameter(std::u16string& parameter) const override;
  void getUserKey(std::u16string& key) const override;
  void getBookKey(std::u16string& key) const override;

 private:
  std::u16string host_;
};

class CVantiroUsedXmlParser : public IXmlBehavior {
 public:
  bool readLoginReply(std::u16string_view reply, std::u16string& memberParameter, bool& adult) override;
  bool readTabList(std::u16string_view reply, std::vector<CTabList>& tabs) override;
  bool readProductList(std::u16string_view reply, std::vector<CProduct>& products) override;
  bool readDownloadReply(std::u16string_view reply, std::u16string& fileUrl) override;
  void getLastError(std::u16string& error) const override { error = lastError_; }

 private:
  // Keeps the row's error number; false when it refuses the reply.
  bool acceptErrorNumber(std::u16string_view errorNumber);
  // Hands each row of a list reply to perRow; false at the first row whose
  // error number refuses the reply.
  bool walkRows(const XmlNode& container, const std::function<void(const XmlNode&)>& perRow);
  std::u16string lastError_;
};

struct CatalogueSite {
  std::unique_ptr<IBehavior> behavior;
  std::unique_ptr<IXmlBehavior> reader;
};

// "vantiro" (exactly) gets the store's behaviour and reader; any other name
// the do-nothing pair.
CatalogueSite makeCatalogueSite(std::u16string_view siteName);

}  // namespace lumeno::drusk
