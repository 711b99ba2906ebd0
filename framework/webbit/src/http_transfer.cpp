// The libcurl driver behind the client: see http_transfer.h.
#include "webbit/http_transfer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "curl_functions.h"
#include "platform/text.h"
#include "webbit/error_codes.h"
#include "webbit/response_head.h"
#include "webbit/webbit.h"

namespace lumeno::webbit {
namespace {

constexpr long kConnectTimeoutMs = 60000;
constexpr long kMaxRedirects = 10;
constexpr std::chrono::milliseconds kDefaultStallTimeout{30000};
// How often a stop check is asked while nothing arrives.
constexpr std::chrono::milliseconds kStopCheckPeriod{100};
// Store replies are small XML and HTML texts; these bound what a broken or
// hostile server can make a caller wait for or hold.
constexpr std::chrono::milliseconds kDefaultResponseDeadline{120000};
constexpr size_t kDefaultTextBodyLimit = size_t(32) << 20;
// Larger than libcurl's default so big downloads take fewer steps.
constexpr long kReceiveBufferSize = 128 * 1024;

// Settings are clamped so no arithmetic on them can overflow: a day for
// times, and for a text body what the client's 32-bit sizes can report.
constexpr long long kMostMilliseconds = 24LL * 60 * 60 * 1000;
constexpr long long kMostTextBytes = INT32_MAX;

// A positive whole number from the environment variable `name` (at most
// `most`), else `fallback`.
long long positiveSetting(const char* name, long long fallback, long long most) {
  const char* value = std::getenv(name);
  if (value && *value) {
    char* end = nullptr;
    const long long number = std::strtoll(value, &end, 10);
    if (*end == '\0' && number > 0) return std::min(number, most);
  }
  return fallback;
}

std::chrono::milliseconds stallTimeout() {
  return std::chrono::milliseconds(
      positiveSetting("LUMENO_HTTP_STALL_MS", kDefaultStallTimeout.count(), kMostMilliseconds));
}

std::chrono::milliseconds responseDeadline() {
  return std::chrono::milliseconds(
      positiveSetting("LUMENO_HTTP_DEADLINE_MS", kDefaultResponseDeadline.count(), kMostMilliseconds));
}

size_t textBodyLimit() {
  return size_t(
      positiveSetting("LUMENO_HTTP_TEXT_LIMIT", static_cast<long long>(kDefaultTextBodyLimit), kMostTextBytes));
}

void appendHeader(curl_slist*& list, const char* header) {
  curl_slist* extended = curlFunctions()->slist_append(list, header);
  if (!extended) throw std::bad_alloc();
  list = extended;
}

std::string_view lineWithoutEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

HttpTransfer::HttpTransfer(CancelSignal* cancel) : cancel_(cancel) {
  // Without the library no handle can be made, as when libcurl has no memory.
  if (!curlFunctions()) throw std::bad_alloc();
  multi_ = curlFunctions()->multi_init();
  easy_ = curlFunctions()->easy_init();
  if (!multi_ || !easy_) {
    curlFunctions()->easy_cleanup(easy_);
    curlFunctions()->multi_cleanup(multi_);
    throw std::bad_alloc();
  }
  if (cancel_) cancel_->attach(multi_);
  // Cookies live in memory for the handle's life and go with every leg of
  // every request, redirects included, as a WinHTTP session kept them.
  // Handing libcurl an empty cookie line starts its cookie store, which
  // curl_easy_reset keeps (a cookie file name would be dropped by it).
  curlFunctions()->easy_setopt(easy_, CURLOPT_COOKIELIST, "Set-Cookie:");
}

HttpTransfer::~HttpTransfer() {
  if (cancel_) cancel_->detach();
  abandon();
  curlFunctions()->easy_cleanup(easy_);
  curlFunctions()->multi_cleanup(multi_);
  curlFunctions()->slist_free_all(headers_);
}

bool HttpTransfer::begin(const Request& request) {
  abandon();
  finished_ = paused_ = streamed_ = stopped_ = false;
  headFinal_ = headComplete_ = connectionReady_ = redirectRefused_ = failedInside_ = bodyTooLarge_ = false;
  head_.clear();
  mode_ = BodyMode::Hold;
  errorCode_ = 0;
  stallTimeout_ = stallTimeout();
  bodyLimit_ = textBodyLimit();
  deadline_ = Clock::now() + responseDeadline();
  configure(request);
  if (curlFunctions()->multi_add_handle(multi_, easy_) != CURLM_OK) {
    fail(QUVOWEBBIT_ERROR_INTERNAL);
    return false;
  }
  attached_ = true;
  lastActivity_ = Clock::now();
  if (!drive([this] { return headFinal_; })) return false;
  if (!headComplete_) {
    fail(QUVOWEBBIT_ERROR_INVALID_SERVER_RESPONSE);
    return false;
  }
  return true;
}

void HttpTransfer::configure(const Request& request) {
  curlFunctions()->easy_reset(easy_);
  curlFunctions()->slist_free_all(headers_);
  headers_ = nullptr;
  body_ = request.body;

  curlFunctions()->easy_setopt(easy_, CURLOPT_URL, request.url.c_str());
  curlFunctions()->easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curlFunctions()->easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  curlFunctions()->easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // The response head is parsed as HTTP/1.x text with its header names as
  // sent; HTTP/2 would change both.
  curlFunctions()->easy_setopt(easy_, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
  curlFunctions()->easy_setopt(easy_, CURLOPT_USERAGENT, request.userAgent.c_str());
  curlFunctions()->easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
  curlFunctions()->easy_setopt(easy_, CURLOPT_MAXREDIRS, kMaxRedirects);
  curlFunctions()->easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  curlFunctions()->easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
  curlFunctions()->easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
  if (const char* caFile = std::getenv("LUMENO_CA_FILE"); caFile && *caFile) {
    curlFunctions()->easy_setopt(easy_, CURLOPT_CAINFO, caFile);
  }
  curlFunctions()->easy_setopt(easy_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curlFunctions()->easy_setopt(easy_, CURLOPT_PATH_AS_IS, 1L);
  curlFunctions()->easy_setopt(easy_, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
  curlFunctions()->easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &HttpTransfer::onHeader);
  curlFunctions()->easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  curlFunctions()->easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpTransfer::onBody);
  curlFunctions()->easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  curlFunctions()->easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &HttpTransfer::onConnected);
  curlFunctions()->easy_setopt(easy_, CURLOPT_PREREQDATA, this);

  appendHeader(headers_, "Accept: */*");
  // libcurl would hold back a larger POST body for a "100 Continue".
  appendHeader(headers_, "Expect:");
  if (request.isPost) {
    curlFunctions()->easy_setopt(easy_, CURLOPT_POST, 1L);
    curlFunctions()->easy_setopt(easy_, CURLOPT_POSTFIELDS, body_.data());
    curlFunctions()->easy_setopt(easy_, CURLOPT_POSTFIELDSIZE, long(body_.size()));
    // A POST without parameters carries no Content-Type at all.
    appendHeader(headers_, body_.empty() ? "Content-Type:" : "Content-Type: application/x-www-form-urlencoded");
  } else {
    curlFunctions()->easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
  }
  if (!request.userName.empty()) {
    curlFunctions()->easy_setopt(easy_, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
    curlFunctions()->easy_setopt(easy_, CURLOPT_USERNAME, request.userName.c_str());
    curlFunctions()->easy_setopt(easy_, CURLOPT_PASSWORD, request.password.c_str());
  }
  curlFunctions()->easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
}

bool HttpTransfer::readBody(std::string& body) {
  if (streamed_ || (finished_ && errorCode_ != 0)) {
    if (errorCode_ == 0) errorCode_ = QUVOWEBBIT_ERROR_INCORRECT_HANDLE_STATE;
    return false;
  }
  streamed_ = true;
  const int64_t declared = parseContentLength(head_);
  if (declared > 0 && uint64_t(declared) > bodyLimit_) {
    fail(QUVOWEBBIT_ERROR_RESPONSE_TOO_LARGE);
    return false;
  }
  if (declared > 0) body.reserve(size_t(declared));
  mode_ = BodyMode::Buffer;
  buffer_ = &body;
  lastActivity_ = Clock::now();
  resume();
  const bool ok = drive([this] { return finished_; });
  buffer_ = nullptr;
  return ok;
}

HttpTransfer::StreamEnd HttpTransfer::streamBody(const BodySink& sink) {
  if (streamed_ || (finished_ && errorCode_ != 0)) {
    if (errorCode_ == 0) errorCode_ = QUVOWEBBIT_ERROR_INCORRECT_HANDLE_STATE;
    return StreamEnd::Failed;
  }
  streamed_ = true;
  mode_ = BodyMode::Stream;
  sink_ = &sink;
  deadline_.reset();
  lastActivity_ = Clock::now();
  resume();
  const bool ok = drive([this] { return finished_ || stopped_; });
  sink_ = nullptr;
  if (stopped_) {
    abandon();
    return StreamEnd::Stopped;
  }
  return ok ? StreamEnd::Complete : StreamEnd::Failed;
}

void HttpTransfer::abandon() {
  if (attached_) curlFunctions()->multi_remove_handle(multi_, easy_);
  attached_ = false;
  finished_ = true;
}

void HttpTransfer::fail(uint32_t code) {
  errorCode_ = code;
  abandon();
}

void HttpTransfer::resume() {
  if (!paused_ || !attached_) return;
  paused_ = false;
  // May hand the held piece of body to onBody before it returns.
  const CURLcode result = curlFunctions()->easy_pause(easy_, CURLPAUSE_CONT);
  if (result != CURLE_OK && !stopped_) fail(errorFor(result));
}

uint32_t HttpTransfer::errorFor(int result) const {
  // Our own callbacks ended these transfers; libcurl only saw a refusal.
  if (bodyTooLarge_) return QUVOWEBBIT_ERROR_RESPONSE_TOO_LARGE;
  if (failedInside_) return QUVOWEBBIT_ERROR_NOT_ENOUGH_MEMORY;
  if (redirectRefused_) return QUVOWEBBIT_ERROR_REDIRECT_FAILED;
  // libcurl refuses a header line over its limit (100 KiB) as out of
  // memory; before the final head that is the server's fault.
  if (result == CURLE_OUT_OF_MEMORY && !headFinal_) return QUVOWEBBIT_ERROR_INVALID_SERVER_RESPONSE;
  return errorCodeForCurl(result);
}

bool HttpTransfer::drive(const std::function<bool()>& ready) {
  while (!ready() && !finished_) {
    if (cancel_ && cancel_->raised()) {
      fail(QUVOWEBBIT_ERROR_OPERATION_CANCELLED);
      break;
    }
    int running = 0;
    if (curlFunctions()->multi_perform(multi_, &running) != CURLM_OK) {
      fail(QUVOWEBBIT_ERROR_INTERNAL);
      break;
    }
    int queued = 0;
    while (CURLMsg* message = curlFunctions()->multi_info_read(multi_, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      const CURLcode result = message->data.result;
      abandon();
      if (result != CURLE_OK && !stopped_) errorCode_ = errorFor(result);
    }
    if (ready() || finished_) break;
    if (stopCheck_ && stopCheck_()) {
      stopped_ = true;
      fail(QUVOWEBBIT_ERROR_OPERATION_CANCELLED);
      break;
    }
    const Clock::time_point now = Clock::now();
    // Before the connection stands, libcurl's connect time-out rules.
    std::chrono::milliseconds wait{1000};
    if (connectionReady_) {
      const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastActivity_);
      if (idle >= stallTimeout_) {
        fail(QUVOWEBBIT_ERROR_TIMEOUT);
        break;
      }
      wait = stallTimeout_ - idle;
    }
    if (deadline_) {
      if (now >= *deadline_) {
        fail(QUVOWEBBIT_ERROR_TIMEOUT);
        break;
      }
      // Rounded up, so the wait does not end just short of the deadline
      // and spin.
      wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - now));
    }
    if (stopCheck_) wait = std::min(wait, kStopCheckPeriod);
    curlFunctions()->multi_poll(multi_, nullptr, 0, int(wait.count()), nullptr);
  }
  return errorCode_ == 0;
}

// libcurl is C: nothing may be thrown through it.  A failure inside a
// callback (out of memory) aborts the transfer and is reported by drive().
size_t HttpTransfer::onHeader(char* data, size_t size, size_t count, void* self) {
  auto& transfer = *static_cast<HttpTransfer*>(self);
  try {
    return transfer.takeHeaderLine(std::string_view(data, size * count)) ? size * count : 0;
  } catch (...) {
    transfer.failedInside_ = true;
    return 0;
  }
}

size_t HttpTransfer::onBody(char* data, size_t size, size_t count, void* self) {
  auto& transfer = *static_cast<HttpTransfer*>(self);
  try {
    return transfer.takeBody(std::span<const char>(data, size * count));
  } catch (...) {
    transfer.failedInside_ = true;
    return 0;
  }
}

bool HttpTransfer::takeHeaderLine(std::string_view received) {
  const std::string_view line = lineWithoutEnd(received);
  lastActivity_ = Clock::now();
  if (line.starts_with("HTTP/")) {  // a new response: an interim one or a redirect came before
    head_.clear();
    headComplete_ = headFinal_ = false;
  } else if (headComplete_) {
    return true;  // trailers after a chunked body
  }
  head_.append(line);
  head_.append("\r\n");
  if (!line.empty()) return true;

  headComplete_ = true;
  const int32_t status = parseStatus(head_);
  const auto location = headerValue(head_, "Location");
  const bool redirect = status >= 300 && status < 400 && status != 304 && location && !location->empty();
  if (redirect) {
    const char* scheme = nullptr;
    curlFunctions()->easy_getinfo(easy_, CURLINFO_SCHEME, &scheme);
    // Never leave TLS for a plain connection.
    if (scheme && equalsIgnoreCase(std::string_view(scheme), "https") &&
        startsWithIgnoreCase(utf8ToUtf16(*location), u"http:")) {
      redirectRefused_ = true;
      return false;
    }
    if (redirectReport_) redirectReport_(*location);
  }
  headFinal_ = status >= 200 && !redirect;
  return true;
}

size_t HttpTransfer::takeBody(std::span<const char> piece) {
  lastActivity_ = Clock::now();
  switch (mode_) {
    case BodyMode::Hold:
      paused_ = true;
      return CURL_WRITEFUNC_PAUSE;
    case BodyMode::Buffer:
      return bufferPiece(piece) ? piece.size() : 0;
    case BodyMode::Stream:
      if ((*sink_)(piece)) return piece.size();
      stopped_ = true;
      return 0;
  }
  return 0;
}

bool HttpTransfer::bufferPiece(std::span<const char> piece) {
  std::string& body = *buffer_;
  if (piece.size() > bodyLimit_ - body.size()) {
    bodyTooLarge_ = true;
    return false;
  }
  // Grown by doubling as append would, but never past the cap, so a body
  // just under it does not take twice its size.  A fresh string is made
  // because reserve on a filled one may round the request up to double.
  const size_t needed = body.size() + piece.size();
  if (needed > body.capacity()) {
    std::string grown;
    grown.reserve(std::min(std::max(needed, body.capacity() * 2), bodyLimit_));
    grown.append(body);
    body.swap(grown);
  }
  body.append(piece.data(), piece.size());
  return true;
}

int HttpTransfer::onConnected(void* self, char*, char*, int, int) {
  auto& transfer = *static_cast<HttpTransfer*>(self);
  transfer.connectionReady_ = true;
  transfer.lastActivity_ = Clock::now();
  return CURL_PREREQFUNC_OK;
}

}  // namespace lumeno::webbit
