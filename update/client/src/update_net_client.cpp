// The update client over the shared libcurl transfer; see update_net_client.h.
#include "update/update_net_client.h"

#include "platform/paths.h"
#include "platform/text.h"
#include "webbit/http_transfer.h"
#include "webbit/part_file.h"
#include "webbit/response_head.h"
#include "webbit/url_encoding.h"

namespace lumeno::update {

namespace {

// Turns an absolute http or https URL into site, path and query parameters, and sends GETs for
// them through one HttpTransfer, which connect() creates and request() uses again. Both go through
// sendGet(), which drops the previous reply, checks status and content type, and reads a text body
// at once. The body of any other reply stays on the wire until readResponseBytes() or
// saveResponseFile() streams it, which works once, as the type then falls back to None. So
// connect() has to come before request(), and a body must be taken before the next request.
constexpr std::u16string_view kCharset = u"utf-8";

// Site ("scheme://authority"), path and query of an absolute http(s) URL.
struct SplitUrl {
  std::u16string site, path, query;
  bool secure = false;
};

std::optional<SplitUrl> splitAbsoluteUrl(std::u16string_view url) {
  size_t schemeEnd = url.find(u"://");
  if (schemeEnd == std::u16string_view::npos) return std::nullopt;
  std::u16string_view scheme = url.substr(0, schemeEnd);
  bool secure = equalsIgnoreCase(scheme, u"https");
  if (!secure && !equalsIgnoreCase(scheme, u"http")) return std::nullopt;
  size_t authorityStart = schemeEnd + 3;
  size_t authorityEnd = url.find_first_of(u"/?#", authorityStart);
  if (authorityEnd == std::u16string_view::npos) authorityEnd = url.size();
  if (authorityEnd == authorityStart) return std::nullopt;
  for (size_t i = authorityStart; i < authorityEnd; ++i)
    if (url[i] <= u' ' || url[i] == u'\\' || url[i] == u'@') return std::nullopt;
  SplitUrl split;
  split.secure = secure;
  split.site = std::u16string(url.substr(0, authorityEnd));
  std::u16string_view rest = url.substr(authorityEnd);
  // The fragment goes first, so that a "?" inside it is not taken for the start of a query.
  if (size_t hash = rest.find(u'#'); hash != std::u16string_view::npos) rest = rest.substr(0, hash);
  size_t question = rest.find(u'?');
  split.path = std::u16string(rest.substr(0, question));
  if (question != std::u16string_view::npos) split.query = std::u16string(rest.substr(question + 1));
  if (split.path.empty()) split.path = u"/";
  return split;
}

// sendGet() puts the path into the URL as it stands, while the query is encoded, so a space or
// control character in a path has to be refused here.
bool hasUnsafeCharacters(std::u16string_view path) {
  for (char16_t c : path)
    if (c <= u' ' || c == 0x7F) return true;
  return false;
}

}  // namespace

std::map<std::u16string, std::u16string> parseQueryParameters(std::u16string_view query) {
  std::map<std::u16string, std::u16string> parameters;
  size_t start = 0;
  // With "<=" an empty query or a trailing "&" gives one last empty piece; it has no "=" and is
  // skipped.
  while (start <= query.size()) {
    size_t end = query.find(u'&', start);
    if (end == std::u16string_view::npos) end = query.size();
    std::u16string_view piece = query.substr(start, end - start);
    // The first "=" divides the piece, so "a=b=c" gives key "a" and value "b=c". emplace leaves an
    // existing key alone, which keeps its first value.
    if (size_t equals = piece.find(u'='); equals != std::u16string_view::npos)
      parameters.emplace(piece.substr(0, equals), piece.substr(equals + 1));
    start = end + 1;
  }
  return parameters;
}

std::u16string buildQueryText(const std::map<std::u16string, std::u16string>& parameters) {
  std::u16string text;
  for (const auto& [key, value] : parameters) {
    if (!text.empty()) text += u'&';
    text += webbit::urlEncode(key, kCharset, webbit::Escapes::Keep);
    text += u'=';
    text += webbit::urlEncode(value, kCharset, webbit::Escapes::Keep);
  }
  return text;
}

UpdateNetClient::UpdateNetClient(std::u16string url_) : url(std::move(url_)) {
  auto split = splitAbsoluteUrl(url);
  // Returning here leaves urlValid false and the site empty; connect() and request() then refuse
  // without sending.
  if (!split || hasUnsafeCharacters(split->path)) return;
  urlValid = true;
  secure = split->secure;
  site = std::move(split->site);
  path = std::move(split->path);
  parameters = parseQueryParameters(split->query);
}

UpdateNetClient::~UpdateNetClient() = default;

bool UpdateNetClient::connect() {
  if (!urlValid) return false;
  if (connected) return true;
  transfer = std::make_unique<webbit::HttpTransfer>();
  // Marks that the transfer exists, whatever the first GET brings; request() relies on it before
  // sendGet() uses the pointer.
  connected = true;
  return sendGet();
}

bool UpdateNetClient::request(std::u16string_view pathAndQuery) {
  // Cleared before the checks, so that after a refused call no earlier reply can be read as the
  // answer to this one.
  clearResponse();
  parameters.clear();
  if (!urlValid || !connected || pathAndQuery.empty()) return false;
  size_t question = pathAndQuery.find(u'?');
  std::u16string_view newPath = pathAndQuery.substr(0, question);
  if (newPath.empty() || newPath.front() != u'/' || hasUnsafeCharacters(newPath)) return false;
  path = std::u16string(newPath);
  if (question != std::u16string_view::npos) parameters = parseQueryParameters(pathAndQuery.substr(question + 1));
  return sendGet();
}

void UpdateNetClient::clearResponse() {
  if (transfer) transfer->abandon();
  body.clear();
  text.clear();
  type = UpdateNetResponseType::None;
  contentLength = 0;
  responseSize = 0;
}

bool UpdateNetClient::sendGet() {
  clearResponse();
  std::u16string target = site + path;
  std::u16string query = buildQueryText(parameters);
  if (!query.empty()) target += u'?' + query;
  // Set again for each GET, so a flag given between two requests counts from the next one. The
  // check holds only the pointer; the flag must outlive its use by the transfer.
  if (stopFlag) {
    transfer->setStopCheck([stop = stopFlag] { return stop->load(); });
  } else {
    transfer->setStopCheck({});
  }
  webbit::HttpTransfer::Request request;
  request.url = utf16ToUtf8(target);
  if (!transfer->begin(request)) return false;
  const std::string& head = transfer->head();
  int32_t status = webbit::parseStatus(head);
  if (status < 200 || status > 299) {
    transfer->abandon();
    return false;
  }
  webbit::ContentType contentType = webbit::parseContentType(head, kCharset);
  if (contentType.type == QuvoWebbitResponseNone) {
    transfer->abandon();
    return false;
  }
  contentLength = webbit::parseContentLength(head);
  responseSize = contentLength;
  if (contentType.type != QuvoWebbitResponseText) {
    type = UpdateNetResponseType::Other;
    return true;
  }
  if (!transfer->readBody(body)) return false;
  // Only a positive length can be compared; a chunked reply (-1) or one without a length (0) rests
  // on readBody() alone.
  if (contentLength > 0 && static_cast<int64_t>(body.size()) != contentLength) return false;
  // Set only once the body is complete, so after a cut text body the type is still None and both
  // reading methods refuse.
  type = UpdateNetResponseType::Text;
  text = webbit::decodeBody(body, webbit::decodeMode(contentType.charset));
  // From here the size counts UTF-16 units of the decoded text, not bytes: a UTF-8 body of "한" is
  // 3 bytes but size 1.
  responseSize = static_cast<int64_t>(text.size());
  return true;
}

bool UpdateNetClient::readResponseBytes(std::string& bytes, size_t limit) {
  bytes.clear();
  // Text bytes are handed out undecoded, as a signature check needs them, and stay kept for
  // another call.
  if (type == UpdateNetResponseType::Text) {
    if (body.size() > limit) return false;
    bytes = body;
    return true;
  }
  if (type != UpdateNetResponseType::Other) return false;
  bool tooLong = false;
  auto end = transfer->streamBody([&](std::span<const char> piece) {
    if (bytes.size() + piece.size() > limit) {
      tooLong = true;
      return false;
    }
    bytes.append(piece.data(), piece.size());
    return true;
  });
  type = UpdateNetResponseType::None;  // the body is gone from the wire
  if (tooLong || end != webbit::HttpTransfer::StreamEnd::Complete) return false;
  return contentLength <= 0 || static_cast<int64_t>(bytes.size()) == contentLength;
}

bool UpdateNetClient::saveResponseFile(const std::filesystem::path& file, UpdateProgressCallback progress,
                                       int64_t maxBytes) {
  // The callback takes 32 bits: a length of 3000000000 is reported as 2147483647, while -1 for a
  // chunked reply passes unchanged.
  auto total = static_cast<int32_t>(std::clamp<int64_t>(contentLength, -1, INT32_MAX));
  // A stated length over the limit is refused before a file is opened. Lengths of -1 and 0 pass
  // here and are caught by counting below.
  if (contentLength > maxBytes) {
    clearResponse();
    return false;
  }
  webbit::PartFile part(file);
  if (type == UpdateNetResponseType::Text) {
    if (static_cast<int64_t>(body.size()) > maxBytes) return false;
    if (!part.open() || !part.write(body) || !part.commit()) return false;
    if (progress) progress(total, static_cast<int32_t>(std::min<size_t>(body.size(), INT32_MAX)));
    return true;
  }
  if (type != UpdateNetResponseType::Other || !part.open()) return false;
  int64_t received = 0;
  bool refused = false;
  auto end = transfer->streamBody([&](std::span<const char> piece) {
    // Checked before writing, so the piece that would cross the limit never reaches the disk.
    if (received + static_cast<int64_t>(piece.size()) > maxBytes || !part.write(piece)) {
      refused = true;
      return false;
    }
    received += static_cast<int64_t>(piece.size());
    if (progress) progress(total, static_cast<int32_t>(piece.size()));
    return !(stopFlag && stopFlag->load());
  });
  type = UpdateNetResponseType::None;
  if (refused || end != webbit::HttpTransfer::StreamEnd::Complete) return false;
  if (contentLength > 0 && received != contentLength) return false;
  return part.commit();
}

}  // namespace lumeno::update
