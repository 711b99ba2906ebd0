// The response side of QuvoWebbitConnection: reading the head, deciding
// whether the response is usable, classifying it as text or binary and
// decoding a text body.
#include <optional>

#include "connection.h"
#include "http_head.h"
#include "platform/text.h"

namespace lumeno::webbit {
namespace {

bool containsIgnoringCase(std::string_view text, std::string_view word) {
  return asciiLowered(text).find(word) != std::string::npos;
}

int64_t leadingNumber(std::string_view text) {
  int64_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || number > INT64_MAX / 10 - 9) break;
    number = number * 10 + (c - '0');
  }
  return number;
}

// The charset parameter of a Content-Type value, unquoted; empty when none.
std::string charsetParameter(std::string_view value) {
  const size_t at = asciiLowered(value).find("charset=");
  if (at == std::string::npos) return {};
  std::string_view charset = value.substr(at + 8);
  charset = trim(charset.substr(0, charset.find(';')));
  if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"') {
    charset = charset.substr(1, charset.size() - 2);
  }
  return std::string(charset);
}

}  // namespace

bool QuvoWebbitConnection::readResponse() {
  rawHeaders_ = transfer_->head();
  errorCode_ = 0;
  parseStatus();
  if (status_ != 200) return false;
  parseContentType();
  parseContentLength();
  decodeMode();
  switch (responseType_) {
    case QuvoWebbitResponseNone:
      return false;
    case QuvoWebbitResponseBinary:
      responseReady_ = true;  // the body stays on the wire until a save
      return true;
    case QuvoWebbitResponseText:
      break;
  }
  if (!transfer_->readBody(bodyBytes_)) {
    errorCode_ = transfer_->errorCode();
    return false;
  }
  decodeBody();
  responseSize_ = clamped(int64_t(bodyText_.size()));
  responseReady_ = true;
  return true;
}

void QuvoWebbitConnection::parseStatus() {
  status_ = 0;
  std::string_view head = rawHeaders_;
  size_t at = head.find("HTTP/1.0 ");
  if (at == std::string_view::npos) at = head.find("HTTP/1.1 ");
  if (at == std::string_view::npos) return;
  status_ = int32_t(std::min<int64_t>(leadingNumber(head.substr(at + 9)), INT32_MAX));
}

void QuvoWebbitConnection::parseContentType() {
  const auto value = headerValue(rawHeaders_, "Content-Type");
  if (!value) {
    responseType_ = QuvoWebbitResponseNone;
    return;
  }
  bool text = false;
  for (std::string_view word : {"text", "plain", "xml", "xhtml", "html"}) {
    text = text || containsIgnoringCase(*value, word);
  }
  responseType_ = text ? QuvoWebbitResponseText : QuvoWebbitResponseBinary;
  const std::string named = charsetParameter(*value);
  responseCharset_ = named.empty() ? charset_ : utf8ToUtf16(named);
}

void QuvoWebbitConnection::parseContentLength() {
  const auto transferEncoding = headerValue(rawHeaders_, "Transfer-Encoding");
  if (transferEncoding && containsIgnoringCase(*transferEncoding, "chunked")) {
    contentLength_ = -1;
  } else if (const auto length = headerValue(rawHeaders_, "Content-Length")) {
    contentLength_ = leadingNumber(*length);
  } else {
    contentLength_ = 0;
  }
  responseSize_ = clamped(contentLength_);
}

void QuvoWebbitConnection::decodeMode() {
  if (equalsIgnoreCase(responseCharset_, u"UTF-8") || equalsIgnoreCase(responseCharset_, u"UTF8")) {
    decodeMode_ = DecodeMode::Utf8;
  } else if (equalsIgnoreCase(responseCharset_, u"UNICODE")) {
    decodeMode_ = DecodeMode::Ansi;
  } else {
    decodeMode_ = DecodeMode::Oem;
  }
}

void QuvoWebbitConnection::decodeBody() {
  bodyText_ = decodeMode_ == DecodeMode::Utf8 ? utf8ToUtf16(bodyBytes_) : cp949ToUtf16(bodyBytes_);
  // The text ends at the first zero character, as the original conversion to
  // a null-terminated string did.
  bodyText_.resize(std::min(bodyText_.find(u'\0'), bodyText_.size()));
}

const std::u16string* QuvoWebbitConnection::responseText() const {
  return responseReady_ && responseType_ == QuvoWebbitResponseText ? &bodyText_ : nullptr;
}

}  // namespace lumeno::webbit
