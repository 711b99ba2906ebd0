// The catalogue's requests through libWebbit.  The client handle is freed on
// every path by the owner below.
#include "catalogue_requests.h"

#include <algorithm>
#include <memory>

#include "later_try.h"
#include "platform/text.h"
#include "webbit/webbit.h"

namespace lumeno::drusk {
namespace {

// Runs the store's text requests and book-file saves, each try on a fresh Webbit client.
// textRequest and saveBookFile loop over askOnce and saveOnce, and pauseBeforeNextTry decides from
// the try's number, status and named pause whether another follows. TransferCancel is shared with
// other threads: its mutex guards the published client, the cancel flag, the ticket counter and
// the end of a pause. A client must be attached before it connects and detached before it is
// freed.
struct WebbitFree {
  void operator()(QuvoWebbitHandle* handle) const { QuvoWebbit_free(&handle); }
};
using WebbitClient = std::unique_ptr<QuvoWebbitHandle, WebbitFree>;

WebbitClient openClient(std::u16string_view url, std::u16string_view charset, bool post) {
  // The views need not end in a null, so owned copies supply the terminated texts for the call.
  const std::u16string urlText(url), charsetText(charset);
  return WebbitClient(QuvoWebbit_new(urlText.c_str(), charsetText.c_str(), post ? 1 : 0));
}

// The "host[:port]" of an https address; nothing for any other scheme.
std::optional<std::u16string_view> httpsAuthority(std::u16string_view address) {
  constexpr std::u16string_view kScheme = u"https://";
  if (!lumeno::startsWithIgnoreCase(address, kScheme)) return std::nullopt;
  const std::u16string_view rest = address.substr(kScheme.size());
  // What follows the scheme is cut at the first "/", "?" or "#", so "host:8443/list?tab=0" leaves
  // "host:8443"; with none of them the whole rest is kept.
  return rest.substr(0, rest.find_first_of(u"/?#"));
}

// Ends a transfer's publication when its client is about to be freed.
struct DetachOnExit {
  TransferCancel& cancel;
  ~DetachOnExit() { cancel.detach(); }
};

// One try of textRequest; `retryAfter` receives the pause the reply named.
TextReply askOnce(std::u16string_view url, std::u16string_view method, std::u16string_view charset,
                  const RequestParameters& parameters, TransferCancel& cancel, uint64_t ticket, int32_t& retryAfter) {
  WebbitClient client = openClient(url, charset, method != u"GET");
  if (!client) return {std::nullopt, QUVOWEBBIT_ERROR_NOT_ENOUGH_MEMORY};
  if (!cancel.attach(client.get(), ticket)) return {std::nullopt, QUVOWEBBIT_ERROR_OPERATION_CANCELLED};
  // Declared after client, so it is destroyed first: the pointer is withdrawn from TransferCancel
  // before the client is freed, on every return below.
  const DetachOnExit detach{cancel};
  for (const auto& [name, value] : parameters) QuvoWebbit_setParam(client.get(), name.c_str(), value.c_str());
  const bool answered = QuvoWebbit_connect(client.get()) &&
                        QuvoWebbit_getResponseType(client.get()) == QuvoWebbitResponseText;
  // A failed connect and a reply that is not text both become -1 and leave through the one failure
  // return below.
  const int32_t size = answered ? QuvoWebbit_getResponseSize(client.get()) : -1;
  const int32_t status = QuvoWebbit_getStatusCode(client.get());
  // Read before the failure returns, because a refused reply may be the very one that names a
  // pause.
  retryAfter = QuvoWebbit_getRetryAfter(client.get());
  if (size < 0) return {std::nullopt, QuvoWebbit_getErrorCode(client.get()), status};
  std::u16string text(static_cast<size_t>(size), u'\0');
  // The size passed counts the terminator, which lands on the string's own closing null.
  if (!QuvoWebbit_getResponse(client.get(), text.data(), static_cast<uint32_t>(size) + 1))
    return {std::nullopt, QuvoWebbit_getErrorCode(client.get()), status};
  return {std::move(text), 0, status};
}

// One try of saveBookFile; `retryAfter` receives the pause the reply named.
bool saveOnce(std::u16string_view fileUrl, const std::u16string& path, DruskProgressCallback progress,
              TransferCancel& cancel, uint32_t& error, int32_t& status, int32_t& retryAfter) {
  WebbitClient client = openClient(fileUrl, u"UTF-8", false);
  // No ticket is given, so only the flag that set(true) raises can refuse the start; error and
  // status then keep the zeros of saveBookFile.
  if (!client || !cancel.attach(client.get())) return false;
  const DetachOnExit detach{cancel};
  // The type is checked before anything is saved, so a text reply is never written out as a book.
  if (QuvoWebbit_connect(client.get()) && QuvoWebbit_getResponseType(client.get()) == QuvoWebbitResponseBinary &&
      QuvoWebbit_saveResponseFileCallBack(client.get(), path.c_str(), progress) != 0)
    return true;
  error = QuvoWebbit_getErrorCode(client.get());
  status = QuvoWebbit_getStatusCode(client.get());
  retryAfter = QuvoWebbit_getRetryAfter(client.get());
  return false;
}

}  // namespace

bool onStoreHost(std::u16string_view address, std::u16string_view storeAddress) {
  const auto authority = httpsAuthority(address);
  const auto store = httpsAuthority(storeAddress);
  // The port is compared as written, so "host" and "host:443" differ. An empty store authority
  // matches nothing.
  return authority && store && !store->empty() && lumeno::equalsIgnoreCase(*authority, *store);
}

std::u16string withParameter(std::u16string_view url, std::u16string_view parameter) {
  std::u16string result(url);
  if (parameter.empty()) return result;
  // "list?tab=0" with "a=1" becomes "list?tab=0&a=1", while "list" becomes "list?a=1".
  result += result.find(u'?') != std::u16string::npos ? u'&' : u'?';
  result += parameter;
  return result;
}

std::pair<std::u16string, std::u16string> splitParameter(std::u16string_view parameter) {
  const size_t equals = parameter.find(u'=');
  if (equals == std::u16string_view::npos) return {std::u16string(parameter), std::u16string()};
  // Later equals signs stay in the value: "a=b=c" gives "a" and "b=c".
  return {std::u16string(parameter.substr(0, equals)), std::u16string(parameter.substr(equals + 1))};
}

TextReply textRequest(std::u16string_view url, std::u16string_view method, std::u16string_view charset,
                      const RequestParameters& parameters, TransferCancel& cancel, uint64_t ticket) {
  for (int tried = 1;; ++tried) {
    // Stays -1 when the try ends before a client has connected.
    int32_t retryAfter = -1;
    TextReply reply = askOnce(url, method, charset, parameters, cancel, ticket, retryAfter);
    const auto pause = pauseBeforeNextTry(tried, reply.status, retryAfter);
    // No pause means this reply is final, whether it succeeded or failed.
    if (!pause) return reply;
    // Every try and pause uses the ticket the call began with, so one cancelTickets ends the whole
    // sequence, even between two tries.
    if (!cancel.pause(*pause, ticket)) return {std::nullopt, QUVOWEBBIT_ERROR_OPERATION_CANCELLED};
  }
}

void TransferCancel::set(bool cancelled) {
  std::lock_guard lock(mutex_);
  cancelled_ = cancelled;
  // Under the lock attach also takes, so a transfer is either already published and cancelled
  // here, or finds the flag set and does not start.
  if (cancelled && client_) QuvoWebbit_cancel(client_);
  cancelCame_.notify_all();
}

bool TransferCancel::cancelled() {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

uint64_t TransferCancel::ticket() {
  std::lock_guard lock(mutex_);
  return tickets_;
}

void TransferCancel::cancelTickets() {
  std::lock_guard lock(mutex_);
  // A call holding ticket 4 is refused once the counter reads 5, while a call begun afterwards
  // takes 5 and runs.
  ++tickets_;
  if (client_) QuvoWebbit_cancel(client_);
  cancelCame_.notify_all();
}

bool TransferCancel::attach(QuvoWebbitHandle* client, std::optional<uint64_t> ticket) {
  std::lock_guard lock(mutex_);
  if (cancelledFor(ticket)) return false;
  client_ = client;
  return true;
}

bool TransferCancel::pause(std::chrono::milliseconds pause, std::optional<uint64_t> ticket) {
  std::unique_lock lock(mutex_);
  pauseEnds_ = std::chrono::steady_clock::now() + pause;
  // The wait releases the mutex, so cancels and pauseLeft can get in meanwhile. The condition is
  // tested first, so an earlier cancel returns at once, and a wake-up that cancels nothing for
  // this ticket goes on waiting.
  const bool cancelled = cancelCame_.wait_for(lock, pause, [&] { return cancelledFor(ticket); });
  pauseEnds_.reset();
  return !cancelled;
}

std::chrono::milliseconds TransferCancel::pauseLeft() {
  std::lock_guard lock(mutex_);
  if (!pauseEnds_) return std::chrono::milliseconds::zero();
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*pauseEnds_ - std::chrono::steady_clock::now());
  // The end may have passed before the waiting thread has cleared it; the negative rest then
  // counts as zero.
  return std::max(left, std::chrono::milliseconds::zero());
}

// The client is detached under the lock before it is freed, so a cancel
// never reaches a freed handle.
void TransferCancel::detach() {
  std::lock_guard lock(mutex_);
  client_ = nullptr;
}

bool saveBookFile(std::u16string_view fileUrl, std::u16string_view path, DruskProgressCallback progress,
                  TransferCancel& cancel, uint32_t& error, int32_t& status) {
  const std::u16string pathText(path);
  for (int tried = 1;; ++tried) {
    // Cleared for each try, so a try that is refused before connecting does not report the
    // previous one's error or status.
    error = 0;
    status = 0;
    int32_t retryAfter = -1;
    if (saveOnce(fileUrl, pathText, progress, cancel, error, status, retryAfter)) return true;
    const auto pause = pauseBeforeNextTry(tried, status, retryAfter);
    if (!pause) return false;
    if (!cancel.pause(*pause)) {
      error = QUVOWEBBIT_ERROR_OPERATION_CANCELLED;
      // The busy reply's status is dropped, since the cancel and not that reply ended the
      // download.
      status = 0;
      return false;
    }
  }
}

}  // namespace lumeno::drusk
