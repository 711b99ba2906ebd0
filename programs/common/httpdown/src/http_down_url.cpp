// Taking an address apart for CHttpDown, and putting it back together as the
// URL the transfer layer sends.
//
// The host is the part callers check (the link handler compares it with the
// store's hosts), so only plain host names pass: anything libcurl could read
// differently (user information, escapes, back-slashes, blanks) is refused
// rather than sent.
#include <algorithm>

#include "http_down_internal.h"
#include "httpdown/http_down.h"
#include "platform/text.h"
#include "webbit/url_encoding.h"

namespace lumeno {
namespace {

bool isHostUnit(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
         c == u'-' || c == u'_';
}

// 1 to 65535 written in decimal digits only; 0 for anything else.
int parsePort(std::u16string_view text) {
  if (text.empty() || text.size() > 5) return 0;
  int port = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return 0;
    port = port * 10 + (c - u'0');
  }
  return port <= 65535 ? port : 0;
}

}  // namespace

bool CHttpDown::ParseUrl(std::u16string_view url, HttpDownUrl& parts) {
  if (url.empty()) return false;
  std::u16string_view scheme = u"http";
  std::u16string_view rest = url;
  if (const size_t separator = url.find(u"://"); separator != std::u16string_view::npos) {
    scheme = url.substr(0, separator);
    rest = url.substr(separator + 3);
  }
  const bool secure = equalsIgnoreCase(scheme, u"https");
  if ((!secure && !equalsIgnoreCase(scheme, u"http")) || rest.empty()) return false;

  // A query may follow the host straight away ("host?x=1").
  const size_t hostEnd = std::min(rest.find_first_of(u"/?"), rest.size());
  std::u16string_view host = rest.substr(0, hostEnd);
  int port = secure ? 443 : 80;
  if (const size_t colon = host.find(u':'); colon != std::u16string_view::npos) {
    port = parsePort(host.substr(colon + 1));
    if (port == 0) return false;
    host = host.substr(0, colon);
  }
  if (host.empty() || !std::all_of(host.begin(), host.end(), isHostUnit)) return false;

  std::u16string_view remainder = rest.substr(hostEnd);
  const size_t question = remainder.find(u'?');
  std::u16string_view path = remainder.substr(0, question);
  parts.scheme = secure ? u"https" : u"http";
  parts.host = host;
  parts.port = port;
  parts.path = path.empty() ? u"/" : std::u16string(path);
  parts.query = question == std::u16string_view::npos ? std::u16string() : std::u16string(remainder.substr(question + 1));
  return true;
}

std::string requestUrl(const HttpDownUrl& parts) {
  std::string url = utf16ToUtf8(parts.scheme) + "://" + utf16ToUtf8(parts.host) + ":" + std::to_string(parts.port);
  url += webbit::escapedPath(parts.path);
  if (!parts.query.empty()) url += "?" + webbit::escapedPath(parts.query);
  return url;
}

}  // namespace lumeno
