// Saving a response body to a file, with the two progress-report forms the
// callers use.
//
// A binary body is streamed once from the wire; each piece libcurl hands
// over is one step.  When the body is complete a last step of 0 bytes is
// reported (not for an empty body), the file is moved into place, and only then does the context
// form report completion (total equal to bytes so far) - the shelf's
// download code tells progress from completion by that call.  A text body
// is in memory and is written whole.
#include "connection.h"
#include "platform/paths.h"
#include "webbit/error_codes.h"
#include "webbit/part_file.h"

namespace lumeno::webbit {

bool QuvoWebbitConnection::saveText(std::u16string_view path, const std::function<void(int32_t written)>& report) {
  PartFile file(toNativePath(path));
  if (!file.open() || !file.write(bodyBytes_) || !file.commit()) {
    errorCode_ = errorCodeForErrno(file.error());
    return false;
  }
  report(clamped(int64_t(bodyBytes_.size())));
  return true;
}

bool QuvoWebbitConnection::saveBody(std::u16string_view path, const std::function<bool(int32_t written)>& step,
                                    const std::function<void(int64_t total)>& finish) {
  PartFile file(toNativePath(path));
  if (!file.open()) {
    errorCode_ = errorCodeForErrno(file.error());
    return false;
  }
  int64_t received = 0;
  bool writeFailed = false;
  bool cancelled = false;
  const HttpTransfer::StreamEnd end = transfer_->streamBody([&](std::span<const char> piece) {
    if (!file.write(piece)) {
      writeFailed = true;
      return false;
    }
    received += int64_t(piece.size());
    cancelled = !step(int32_t(piece.size()));
    return !cancelled;
  });
  if (writeFailed) {
    errorCode_ = errorCodeForErrno(file.error());
    return false;
  }
  if (cancelled) {
    errorCode_ = QUVOWEBBIT_ERROR_OPERATION_CANCELLED;
    return false;
  }
  if (end != HttpTransfer::StreamEnd::Complete) {
    errorCode_ = transfer_->errorCode();
    return false;
  }
  if (contentLength_ > 0 && received != contentLength_) {
    errorCode_ = QUVOWEBBIT_ERROR_CONNECTION_ERROR;
    return false;
  }
  if (!step(0)) {
    errorCode_ = QUVOWEBBIT_ERROR_OPERATION_CANCELLED;
    return false;
  }
  if (!file.commit()) {
    errorCode_ = errorCodeForErrno(file.error());
    return false;
  }
  finish(received);
  return true;
}

bool QuvoWebbitConnection::saveToFile(std::u16string_view path, QuvoWebbitProgressCallback progress) {
  if (!responseReady_) return false;
  if (responseType_ == QuvoWebbitResponseText) {
    return saveText(path, [&](int32_t written) {
      if (progress) progress(contentLength(), written);
    });
  }
  return saveBody(
      path,
      [&](int32_t written) {
        if (progress) progress(responseSize_, written);
        return true;
      },
      [](int64_t) {});
}

bool QuvoWebbitConnection::saveToFileWithContext(std::u16string_view path, QuvoWebbitProgressCallback2 progress,
                                                 void* context) {
  if (!responseReady_) return false;
  if (responseType_ == QuvoWebbitResponseText) {
    return saveText(path, [&](int32_t written) {
      if (progress) progress(context, contentLength(), written);
    });
  }
  int64_t bytesSoFar = 0;
  return saveBody(
      path,
      [&](int32_t written) {
        bytesSoFar += written;
        // An empty body's closing step would read (0, 0), which is the
        // completion call: it would come twice, the first time before the
        // file is in place.  Such a body has only the completion.
        if (bytesSoFar == 0) return true;
        return !progress || progress(context, 0, clamped(bytesSoFar));
      },
      [&](int64_t total) {
        if (progress) progress(context, clamped(total), clamped(total));
      });
}

}  // namespace lumeno::webbit
