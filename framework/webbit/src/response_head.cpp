// Response head parsing and body decoding; see response_head.h.
#include "webbit/response_head.h"

#include "platform/text.h"

namespace lumeno::webbit {
namespace {

bool containsIgnoringCase(std::string_view text, std::string_view lowerCaseWord) {
  return asciiLowered(text).find(lowerCaseWord) != std::string::npos;
}

int64_t leadingNumber(std::string_view text) {
  int64_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || number > (INT64_MAX - 9) / 10) break;
    number = number * 10 + (c - '0');
  }
  return number;
}

// The charset parameter of a Content-Type value, unquoted; empty when none.
std::string_view charsetParameter(std::string_view value) {
  const size_t at = asciiLowered(value).find("charset=");
  if (at == std::string::npos) return {};
  std::string_view charset = value.substr(at + 8);
  charset = trim(charset.substr(0, charset.find(';')));
  if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"') {
    charset = charset.substr(1, charset.size() - 2);
  }
  return charset;
}

}  // namespace

std::optional<std::string_view> headerValue(std::string_view head, std::string_view name) {
  size_t lineStart = head.find("\r\n");  // the status line has no name
  while (lineStart != std::string_view::npos) {
    lineStart += 2;
    const size_t lineEnd = head.find("\r\n", lineStart);
    if (lineEnd == std::string_view::npos) break;
    const std::string_view line = head.substr(lineStart, lineEnd - lineStart);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && equalsIgnoreCase(trim(line.substr(0, colon)), name)) {
      return trim(line.substr(colon + 1));
    }
    lineStart = lineEnd;
  }
  return std::nullopt;
}

int32_t parseStatus(std::string_view head) {
  // Only the status line counts: a header value may well hold "HTTP/1.0 ".
  if (!head.starts_with("HTTP/1.0 ") && !head.starts_with("HTTP/1.1 ")) return 0;
  return int32_t(std::min<int64_t>(leadingNumber(head.substr(9)), INT32_MAX));
}

int32_t parseRetryAfter(std::string_view head) {
  const auto value = headerValue(head, "Retry-After");
  if (!value || value->empty() || value->find_first_not_of("0123456789") != std::string_view::npos) return -1;
  return int32_t(std::min<int64_t>(leadingNumber(*value), INT32_MAX));
}

ContentType parseContentType(std::string_view head, std::u16string_view creationCharset) {
  const auto value = headerValue(head, "Content-Type");
  if (!value) return {};
  ContentType contentType;
  contentType.type = QuvoWebbitResponseBinary;
  for (std::string_view word : {"text", "plain", "xml", "xhtml", "html"}) {
    if (containsIgnoringCase(*value, word)) contentType.type = QuvoWebbitResponseText;
  }
  const std::string_view named = charsetParameter(*value);
  contentType.charset = named.empty() ? std::u16string(creationCharset) : utf8ToUtf16(named);
  return contentType;
}

int64_t parseContentLength(std::string_view head) {
  const auto transferEncoding = headerValue(head, "Transfer-Encoding");
  if (transferEncoding && containsIgnoringCase(*transferEncoding, "chunked")) return -1;
  const auto length = headerValue(head, "Content-Length");
  return length ? leadingNumber(*length) : 0;
}

DecodeMode decodeMode(std::u16string_view responseCharset) {
  if (equalsIgnoreCase(responseCharset, u"UTF-8") || equalsIgnoreCase(responseCharset, u"UTF8")) {
    return DecodeMode::Utf8;
  }
  if (equalsIgnoreCase(responseCharset, u"UNICODE")) return DecodeMode::Ansi;
  return DecodeMode::Oem;
}

std::u16string decodeBody(std::string_view bytes, DecodeMode mode) {
  std::u16string text = mode == DecodeMode::Utf8 ? utf8ToUtf16(bytes) : cp949ToUtf16(bytes);
  // The text ends at the first zero character, as the original conversion
  // to a null-terminated string did.
  text.resize(std::min(text.find(u'\0'), text.size()));
  return text;
}

}  // namespace lumeno::webbit
