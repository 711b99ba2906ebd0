// The response side of QuvoWebbitConnection: reading the head, deciding
// whether the response is usable, and keeping a text body decoded.
#include "connection.h"
#include "webbit/response_head.h"

namespace lumeno::webbit {

bool QuvoWebbitConnection::readResponse() {
  rawHeaders_ = transfer_->head();
  errorCode_ = 0;
  status_ = parseStatus(rawHeaders_);
  if (status_ != 200) return false;
  ContentType contentType = parseContentType(rawHeaders_, charset_);
  responseType_ = contentType.type;
  responseCharset_ = std::move(contentType.charset);
  contentLength_ = parseContentLength(rawHeaders_);
  responseSize_ = clamped(contentLength_);
  decodeMode_ = decodeMode(responseCharset_);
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
  bodyText_ = decodeBody(bodyBytes_, decodeMode_);
  responseSize_ = clamped(int64_t(bodyText_.size()));
  responseReady_ = true;
  return true;
}

const std::u16string* QuvoWebbitConnection::responseText() const {
  return responseReady_ && responseType_ == QuvoWebbitResponseText ? &bodyText_ : nullptr;
}

}  // namespace lumeno::webbit
