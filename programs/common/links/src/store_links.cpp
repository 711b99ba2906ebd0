// Link kinds, store hosts and command-line safety: see store_links.h.
#include "links/store_links.h"

#include <algorithm>

#include "platform/text.h"
#include "runenv/store_host_settings.h"

namespace lumeno {
namespace {

// Sorts shelf links by the host they parse to, rewrites links to https and vets text for a command
// line. classifyLink first has storeAddressOfLink turn the link into its https form, parses that,
// and compares the parsed host and port with the entries a StoreHosts gathered when it was built.
// The kinds of store page are then told apart by hasQueryValue on the link's own text.
constexpr std::u16string_view kShelfScheme = u"vantiroshelf";
constexpr std::u16string_view kSecureShelfScheme = u"vantiroshelfs";
constexpr std::u16string_view kShelfCommandHost = u"vantiroshelf";

// The store's development web hosts, beside its own ("WebHost").
constexpr std::u16string_view kDevelopmentWebHostValues[] = {u"WebHost2", u"WebHost3"};
// Paired by index with kDevelopmentWebHostValues: fromSettings walks both arrays with one counter,
// so they must keep the same length and order.
constexpr std::u16string_view kDefaultDevelopmentWebHosts[] = {u"dev.vantiro.co.kr", u"test.vantiro.co.kr"};

// The scheme of a link (the text before "://"), or nothing.
std::optional<std::u16string_view> schemeOf(std::u16string_view link) {
  // The first "://" decides, so a second one later in the path cannot change the scheme. A link
  // that begins with "://" yields an empty scheme, not nothing.
  const size_t separator = link.find(u"://");
  if (separator == std::u16string_view::npos) return std::nullopt;
  return link.substr(0, separator);
}

bool isShelfScheme(std::u16string_view scheme) {
  return equalsIgnoreCase(scheme, kShelfScheme) || equalsIgnoreCase(scheme, kSecureShelfScheme);
}

// White space of any script: the command line is split at ASCII white space,
// and text that only looks like one value would mislead whoever reads it.
bool isWhiteSpace(char16_t c) {
  // All these characters fit in one UTF-16 unit, so testing unit by unit is enough. The range up
  // to 0x200B takes in the zero-width space, and 0xFEFF is the byte order mark, which shows no
  // width either.
  return isAsciiSpace(c) || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

StoreHosts::StoreHosts(const std::vector<std::u16string>& webHosts, const std::vector<std::u16string>& otherHosts) {
  for (const std::u16string& text : webHosts) add(text, true);
  for (const std::u16string& text : otherHosts) add(text, false);
}

void StoreHosts::add(const std::u16string& text, bool web) {
  HttpDownUrl parts;
  // An entry naming a path, or no plain host, names no host at all.
  if (text.find(u'/') != std::u16string::npos || !CHttpDown::ParseUrl(u"http://" + text, parts)) return;
  // The parser fills in a port even when the text has none, so the colon tells whether one was
  // written. "h" is kept with port 0, "h:8443" with 8443.
  const bool explicitPort = text.find(u':') != std::u16string::npos;
  entries_.push_back(Entry{parts.host, explicitPort ? parts.port : 0, web});
}

StoreHosts StoreHosts::fromSettings() {
  std::vector<std::u16string> webHosts = {storeWebHost()};
  for (size_t i = 0; i < std::size(kDevelopmentWebHostValues); ++i)
    webHosts.push_back(storeHostSetting(kDevelopmentWebHostValues[i], kDefaultDevelopmentWebHosts[i]));
  return StoreHosts(webHosts, {storeXmlHost()});
}

bool StoreHosts::matches(const HttpDownUrl& address, bool webOnly) const {
  // An entry with port 0 stands for the default port of the address's scheme: "h" matches https on
  // 443 and http on 80, but not https on 8443.
  const int defaultPort = address.scheme == u"https" ? 443 : 80;
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return (entry.web || !webOnly) && equalsIgnoreCase(entry.host, address.host) &&
           address.port == (entry.port ? entry.port : defaultPort);
  });
}

bool StoreHosts::isWebHost(const HttpDownUrl& address) const { return matches(address, true); }

bool StoreHosts::contains(const HttpDownUrl& address) const { return matches(address, false); }

bool StoreHosts::isStoreAddress(std::u16string_view address) const {
  HttpDownUrl parts;
  // Only an absolute address: a bare "host/path" would be read as http.
  return address.find(u"://") != std::u16string_view::npos && CHttpDown::ParseUrl(address, parts) && contains(parts);
}

bool hasQueryValue(std::u16string_view link, std::u16string_view name) {
  // With the "=" in the key, a bare "member_num" without a value sign is never found.
  const std::u16string key = std::u16string(name) + u"=";
  size_t at = link.find(key);
  // Skips hits inside a longer name. In "h/a?xmember_num=5&member_num=6" the hit at 5 follows "x"
  // and is passed over; the one at 18 follows "&" and counts. A hit at 0 is accepted, and testing
  // for it first keeps at - 1 from wrapping.
  while (at != std::u16string_view::npos && at > 0 && link[at - 1] != u'?' && link[at - 1] != u'&') {
    at = link.find(key, at + 1);
  }
  if (at == std::u16string_view::npos) return false;
  const size_t valueStart = at + key.size();
  // Without a further "&" the find gives npos, which min cuts to the end of the link. An empty
  // value makes both ends equal, and a later parameter of the same name is not tried.
  const size_t valueEnd = std::min(link.find(u'&', valueStart), link.size());
  return valueEnd > valueStart;
}

std::optional<std::u16string> storeAddressOfLink(std::u16string_view link) {
  const auto scheme = schemeOf(link);
  if (!scheme || !isShelfScheme(*scheme)) return std::nullopt;
  // The 3 skips "://". Host, port, path and query are carried over unchanged.
  return u"https://" + std::u16string(link.substr(scheme->size() + 3));
}

std::optional<std::u16string> secureAddress(std::u16string_view address) {
  const auto scheme = schemeOf(address);
  if (!scheme || !(equalsIgnoreCase(*scheme, u"http") || equalsIgnoreCase(*scheme, u"https"))) return std::nullopt;
  return u"https://" + std::u16string(address.substr(scheme->size() + 3));
}

LinkKind classifyLink(std::u16string_view link, const StoreHosts& hosts) {
  const auto scheme = schemeOf(link);
  const std::optional<std::u16string> address = storeAddressOfLink(link);
  HttpDownUrl parts;
  if (!address || !CHttpDown::ParseUrl(*address, parts)) return LinkKind::BookInfoLink;
  // The scheme is present here, since storeAddressOfLink gave an address. A link without a port
  // parses to 443 because the rewritten address is https, so ":8080" is no shelf command.
  if (equalsIgnoreCase(*scheme, kShelfScheme) && equalsIgnoreCase(parts.host, kShelfCommandHost) && parts.port == 443) {
    return LinkKind::ShelfCommand;
  }
  if (!hosts.isWebHost(parts)) return LinkKind::BookInfoLink;
  // The order matters: a link with both numbers is a member link, and one with an empty member_num
  // falls through to the order test.
  if (hasQueryValue(link, u"member_num")) return LinkKind::MemberLink;
  if (hasQueryValue(link, u"order_num")) return LinkKind::OrderLink;
  return LinkKind::StoreItemLink;
}

bool isCommandLineSafe(std::u16string_view value) {
  // none_of is true for an empty range, so emptiness has to be refused separately.
  return !value.empty() && std::none_of(value.begin(), value.end(), [](char16_t c) {
    return c == u'"' || isWhiteSpace(c) || isControl(c);
  });
}

}  // namespace lumeno
