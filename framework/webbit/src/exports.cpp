// The flat C entry points of the library.  Each one checks its handle, runs
// the connection's operation and keeps every C++ exception inside: a failure
// inside (out of memory, mostly) gives the export's failure value.
#include <new>
#include <string>

#include "connection.h"
#include "platform/export_boundary.h"
#include "webbit/http_transfer.h"
#include "webbit/url_encoding.h"
#include "webbit/webbit.h"

// Gives C callers an opaque handle that owns one connection, from QuvoWebbit_new until
// QuvoWebbit_free. Handle operations other than free and cancel run through guarded, which turns a
// null handle or an exception into the failure value. The connection keeps the state between
// calls, and the save calls work only once a response is ready. Text comes in as null-terminated
// UTF-16, and yes/no results go out as 1 or 0.
struct QuvoWebbitHandle {
  lumeno::webbit::QuvoWebbitConnection connection;
};

namespace {

// A null pointer becomes an empty view, because building a string_view from null is undefined.
std::u16string_view textOf(const char16_t* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

// Runs `operation` on the handle's connection; `failure` for a null handle
// or an exception.
template <typename Result, typename Operation>
Result guarded(QuvoWebbitHandle* handle, Result failure, Operation operation) {
  // With no connection there is nowhere to keep an error code, so the failure value is all the
  // caller learns.
  if (!handle) return failure;
  return lumeno::guarded(failure, [&] { return operation(handle->connection); });
}

}  // namespace

using lumeno::webbit::QuvoWebbitConnection;

void QuvoWebbit_setUp(void) {
  // A missing library is not reported here; it shows when an HttpTransfer is built, whose
  // constructor then throws.
  lumeno::guarded([] { lumeno::webbit::setUpTransfers(); });
}

QuvoWebbitHandle* QuvoWebbit_new(const char16_t* url, const char16_t* charset, int isPost) {
  return lumeno::guarded<QuvoWebbitHandle*>(
      nullptr, [&] { return new QuvoWebbitHandle{QuvoWebbitConnection(textOf(url), textOf(charset), isPost)}; });
}

void QuvoWebbit_free(QuvoWebbitHandle** handle) {
  if (!handle || !*handle) return;
  delete *handle;
  *handle = nullptr;
}

int QuvoWebbit_setParam(QuvoWebbitHandle* handle, const char16_t* key, const char16_t* value) {
  return guarded(handle, 0, [&](QuvoWebbitConnection& c) { return int(c.setParam(textOf(key), textOf(value))); });
}

int QuvoWebbit_connect(QuvoWebbitHandle* handle) {
  return guarded(handle, 0, [](QuvoWebbitConnection& c) { return int(c.open()); });
}

int QuvoWebbit_request(QuvoWebbitHandle* handle, const char16_t* pathAndQuery, int isPost) {
  return guarded(handle, 0, [&](QuvoWebbitConnection& c) { return int(c.request(textOf(pathAndQuery), isPost)); });
}

void QuvoWebbit_close(QuvoWebbitHandle* handle) {
  guarded(handle, 0, [](QuvoWebbitConnection& c) {
    c.close();
    return 0;
  });
}

void QuvoWebbit_cancel(QuvoWebbitHandle* handle) {
  if (handle) handle->connection.cancel();
}

int QuvoWebbit_isConnected(QuvoWebbitHandle* handle) {
  return guarded(handle, 0, [](QuvoWebbitConnection& c) { return int(c.connected()); });
}

uint32_t QuvoWebbit_getErrorCode(QuvoWebbitHandle* handle) {
  return guarded(handle, uint32_t(0), [](QuvoWebbitConnection& c) { return c.errorCode(); });
}

// The result points into the thread's buffer: it holds until the next call on this thread and is
// not to be freed.
const char16_t* QuvoWebbit_urlEncoding(const char16_t* text, const char16_t* charset) {
  // One buffer per thread: the library's callers encode on several threads
  // at once, and a shared buffer would hand one caller another's text.
  thread_local std::u16string buffer;
  const bool encoded = lumeno::guarded(false, [&] {
    buffer = lumeno::webbit::urlEncode(textOf(text), textOf(charset), lumeno::webbit::Escapes::Encode);
    return true;
  });
  // Drops the previous call's text, so a failure reads as an empty string, not as a stale result.
  if (!encoded) buffer.clear();
  return buffer.c_str();
}

QuvoWebbitResponseType QuvoWebbit_getResponseType(QuvoWebbitHandle* handle) {
  return guarded(handle, QuvoWebbitResponseNone, [](QuvoWebbitConnection& c) { return c.responseType(); });
}

int32_t QuvoWebbit_getResponseSize(QuvoWebbitHandle* handle) {
  return guarded(handle, int32_t(0), [](QuvoWebbitConnection& c) { return c.responseSize(); });
}

int32_t QuvoWebbit_getContentLength(QuvoWebbitHandle* handle) {
  return guarded(handle, int32_t(0), [](QuvoWebbitConnection& c) { return c.contentLength(); });
}

int32_t QuvoWebbit_getStatusCode(QuvoWebbitHandle* handle) {
  return guarded(handle, int32_t(0), [](QuvoWebbitConnection& c) { return c.status(); });
}

int32_t QuvoWebbit_getRetryAfter(QuvoWebbitHandle* handle) {
  // -1 keeps a failure apart from a real value of 0.
  return guarded(handle, int32_t(-1), [](QuvoWebbitConnection& c) { return c.retryAfter(); });
}

int QuvoWebbit_getResponse(QuvoWebbitHandle* handle, char16_t* buffer, uint32_t capacity) {
  return guarded(handle, 0, [&](QuvoWebbitConnection& c) {
    const std::u16string* text = c.responseText();
    // Capacity counts char16_t units: for a text of 5, 5 is enough and 4 fails with nothing
    // copied. A null buffer passes only with an empty text.
    if (!text || capacity < text->size() || (!buffer && !text->empty())) return 0;
    // No terminator: callers size the buffer one unit longer and end it themselves.
    text->copy(buffer, text->size());
    return 1;
  });
}

int QuvoWebbit_saveResponseFile(QuvoWebbitHandle* handle, const char16_t* path) {
  return QuvoWebbit_saveResponseFileCallBack(handle, path, nullptr);
}

int QuvoWebbit_saveResponseFileCallBack(QuvoWebbitHandle* handle, const char16_t* path,
                                        QuvoWebbitProgressCallback progress) {
  // For a binary body arriving in pieces of 100 and 50 bytes, progress is told 100, 50 and 0, each
  // the size of one step.
  return guarded(handle, 0, [&](QuvoWebbitConnection& c) { return int(c.saveToFile(textOf(path), progress)); });
}

int QuvoWebbit_saveResponseFileCallBack2(QuvoWebbitHandle* handle, const char16_t* path,
                                         QuvoWebbitProgressCallback2 progress, void* context) {
  // Here the same body gives running sums with total 0: (0, 100), (0, 150), (0, 150), then (150,
  // 150) once the file is in place. A false return before that last call cancels the save.
  return guarded(handle, 0, [&](QuvoWebbitConnection& c) {
    return int(c.saveToFileWithContext(textOf(path), progress, context));
  });
}
