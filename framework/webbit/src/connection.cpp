// The request side of QuvoWebbitConnection: URL cracking, parameters and
// sending.  The response side is in response.cpp, saving in file_saving.cpp.
#include "connection.h"

#include "platform/text.h"
#include "webbit/url_encoding.h"

namespace lumeno::webbit {
namespace {

constexpr uint16_t kHttpPort = 80;
constexpr uint16_t kHttpsPort = 443;

bool isValidHostUnit(char16_t c) {
  return c > u' ' && c != 0x7F && c != u'/' && c != u'?' && c != u'#' && c != u'\\' && c != u'@' && c != u'%';
}

}  // namespace

QuvoWebbitConnection::QuvoWebbitConnection(std::u16string_view url, std::u16string_view charset, int isPost)
    : url_(url), charset_(charset), isPost_(isPost) {
  crackUrl();
}

// Splits the URL the way WinHTTP did: scheme "http" or "https" in any case,
// the authority (user information dropped), the path ("/" when empty) and
// the "extra information" from the first "?" or "#" on, whose text after its
// first character is the query.  A "#" inside the query stays part of it,
// because callers paste raw values there.
void QuvoWebbitConnection::crackUrl() {
  std::u16string_view url = url_;
  const size_t schemeEnd = url.find(u"://");
  if (schemeEnd == std::u16string_view::npos) return;
  const std::u16string_view scheme = url.substr(0, schemeEnd);
  const bool secure = equalsIgnoreCase(scheme, u"https");
  if (!secure && !equalsIgnoreCase(scheme, u"http")) return;

  std::u16string_view rest = url.substr(schemeEnd + 3);
  const size_t authorityEnd = std::min(rest.find_first_of(u"/?#"), rest.size());
  std::u16string_view authority = rest.substr(0, authorityEnd);
  if (const size_t at = authority.rfind(u'@'); at != std::u16string_view::npos) authority.remove_prefix(at + 1);

  std::u16string_view host;
  std::u16string_view portText;
  if (authority.starts_with(u'[')) {  // an IPv6 literal
    const size_t close = authority.find(u']');
    if (close == std::u16string_view::npos) return;
    host = authority.substr(0, close + 1);
    std::u16string_view after = authority.substr(close + 1);
    if (!after.empty() && after[0] != u':') return;
    if (!after.empty()) portText = after.substr(1);
  } else {
    const size_t colon = authority.find(u':');
    host = authority.substr(0, colon);
    if (colon != std::u16string_view::npos) portText = authority.substr(colon + 1);
  }
  if (host.empty()) return;
  for (char16_t c : host) {
    if (!isValidHostUnit(c)) return;
  }
  uint32_t port = secure ? kHttpsPort : kHttpPort;
  if (!portText.empty()) {
    port = 0;
    for (char16_t c : portText) {
      if (c < u'0' || c > u'9' || port > 65535) return;
      port = port * 10 + (c - u'0');
    }
    if (port == 0 || port > 65535) return;
  }

  rest.remove_prefix(authorityEnd);
  const size_t extraStart = std::min(rest.find_first_of(u"?#"), rest.size());
  const std::u16string_view path = rest.substr(0, extraStart);
  const std::u16string_view extra = rest.substr(extraStart);

  urlValid_ = true;
  scheme_ = scheme;
  host_ = host;
  port_ = uint16_t(port);
  path_ = path.empty() ? u"/" : std::u16string(path);
  query_ = extra.empty() ? std::u16string() : std::u16string(extra.substr(1));
  if (!query_.empty()) parseQuery(query_);
}

void QuvoWebbitConnection::parseQuery(std::u16string_view query) {
  parameters_.clear();
  while (!query.empty()) {
    const size_t end = std::min(query.find(u'&'), query.size());
    const std::u16string_view piece = query.substr(0, end);
    query.remove_prefix(std::min(end + 1, query.size()));
    const size_t equals = piece.find(u'=');
    if (equals == std::u16string_view::npos) continue;  // also skips empty pieces
    addParameter(std::u16string(piece.substr(0, equals)), std::u16string(piece.substr(equals + 1)), true);
  }
}

void QuvoWebbitConnection::addParameter(std::u16string key, std::u16string value, bool fromUrlQuery) {
  parameters_.try_emplace(std::move(key), Parameter{std::move(value), fromUrlQuery});
}

bool QuvoWebbitConnection::setParam(std::u16string_view key, std::u16string_view value) {
  if (connected_) return false;
  addParameter(std::u16string(key), std::u16string(value), false);
  return true;
}

std::u16string QuvoWebbitConnection::buildParameters() const {
  std::u16string text;
  for (const auto& [key, parameter] : parameters_) {
    const Escapes escapes = parameter.fromUrlQuery ? Escapes::Keep : Escapes::Encode;
    if (!text.empty()) text += u'&';
    text += urlEncode(key, charset_, escapes);
    text += u'=';
    text += urlEncode(parameter.value, charset_, escapes);
  }
  return text;
}

std::string QuvoWebbitConnection::requestUrl(const std::u16string& objectName) const {
  // The scheme is compared without regard to case: "HTTPS://" asks for TLS.
  std::string url = equalsIgnoreCase(scheme_, u"https") ? "https://" : "http://";
  url += utf16ToUtf8(host_);
  url += ':';
  url += std::to_string(port_);
  // A further request's path may lack its "/"; written straight after the
  // port it would be read as part of the authority ("@other.host/x" would
  // name another host).
  if (!objectName.starts_with(u'/')) url += '/';
  const size_t question = objectName.find(u'?');
  url += escapedPath(std::u16string_view(objectName).substr(0, question));
  if (question != std::u16string::npos) url += utf16ToUtf8(std::u16string_view(objectName).substr(question));
  return url;
}

bool QuvoWebbitConnection::open() {
  if (!urlValid_) return false;
  if (connected_) return true;
  transfer_ = std::make_unique<HttpTransfer>(cancel_.get());
  connected_ = true;
  return sendRequest(isPost_);
}

bool QuvoWebbitConnection::request(std::u16string_view pathAndQuery, int isPost) {
  resetResponse();
  if (!urlValid_ || !connected_ || pathAndQuery.empty()) return false;
  const size_t question = pathAndQuery.find(u'?');
  path_ = pathAndQuery.substr(0, question);
  if (path_.empty()) path_ = u"/";
  query_ = question == std::u16string_view::npos ? std::u16string() : std::u16string(pathAndQuery.substr(question + 1));
  if (!query_.empty()) parseQuery(query_);
  return sendRequest(isPost);
}

bool QuvoWebbitConnection::sendRequest(int isPost) {
  // After encoding the parameter text is plain ASCII, so its bytes are the
  // same in every charset.
  const std::string parameters = utf16ToUtf8(buildParameters());
  HttpTransfer::Request request;
  request.isPost = isPost != 0;
  std::u16string objectName = path_;
  if (request.isPost) {
    request.body = parameters;
  } else if (!parameters.empty()) {
    objectName += u'?';
    objectName += utf8ToUtf16(parameters);
  }
  request.url = requestUrl(objectName);
  if (!transfer_->begin(request)) {
    errorCode_ = transfer_->errorCode();
    return false;
  }
  return readResponse();
}

void QuvoWebbitConnection::resetResponse() {
  parameters_.clear();
  if (transfer_) transfer_->abandon();
  rawHeaders_.clear();
  bodyBytes_.clear();
  bodyText_.clear();
  responseCharset_.clear();
  responseType_ = QuvoWebbitResponseNone;
  status_ = 0;
  contentLength_ = 0;
  responseSize_ = 0;
  decodeMode_ = DecodeMode::Oem;
  responseReady_ = false;
}

void QuvoWebbitConnection::close() {
  connected_ = false;
  urlValid_ = false;
  resetResponse();
  transfer_.reset();
}

int32_t QuvoWebbitConnection::clamped(int64_t length) {
  return int32_t(std::clamp<int64_t>(length, INT32_MIN, INT32_MAX));
}

}  // namespace lumeno::webbit
