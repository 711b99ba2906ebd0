// The HTTP exchanges of the catalogue client, over the Webbit client: the
// text requests whose XML replies the reader reads, and the book-file save.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "drusk/drusk.h"

typedef struct QuvoWebbitHandle QuvoWebbitHandle;

namespace lumeno::drusk {

using RequestParameters = std::vector<std::pair<std::u16string, std::u16string>>;

// Appends a fixed "name=value" parameter of the site to a URL: nothing for
// an empty one, else "&" when the URL already holds "?", otherwise "?".
// Values that come from the user or the store go through
// RequestParameters instead, so they are always encoded.
std::u16string withParameter(std::u16string_view url, std::u16string_view parameter);

// "name=value" split at its first "="; the value is empty without one.
std::pair<std::u16string, std::u16string> splitParameter(std::u16string_view parameter);

// Whether `address` is an https address on the host and port of
// `storeAddress` (the store's own https address).  The tab list names the
// addresses the member number is sent to; only the store's own are taken.
bool onStoreHost(std::u16string_view address, std::u16string_view storeAddress);

// Lets another thread cancel the handle's transfers: the bulk downloader's
// stop must not wait for a whole book, nor leave it cut, and a new list
// must not wait for a list that is slow to come.  A cancel set holds until
// it is lifted, so a transfer that was about to start when it came is
// refused too.  A call takes a ticket as it begins; cancelTickets ends the
// transfers of every call that began before it, also one that had not yet
// started its transfer, while calls begun later run as usual.
class TransferCancel {
 public:
  // Cancels the running transfer and refuses later ones (true), or lets
  // later transfers run again (false).
  void set(bool cancelled);
  bool cancelled();
  uint64_t ticket();
  void cancelTickets();
  // Publishes the transfer now running; false when cancelled (the transfer
  // must not start), also when `ticket` (if given) was cancelled.
  bool attach(QuvoWebbitHandle* client, std::optional<uint64_t> ticket = std::nullopt);
  void detach();
  // Waits `pause` before a request is sent again; false, at once, when a
  // cancel (of `ticket`, if given) comes first.
  bool pause(std::chrono::milliseconds pause, std::optional<uint64_t> ticket = std::nullopt);
  // What is left of the pause under way; zero when none is.
  std::chrono::milliseconds pauseLeft();

 private:
  bool cancelledFor(std::optional<uint64_t> ticket) const { return cancelled_ || (ticket && *ticket != tickets_); }

  std::mutex mutex_;
  std::condition_variable cancelCame_;
  QuvoWebbitHandle* client_ = nullptr;
  bool cancelled_ = false;
  uint64_t tickets_ = 0;  // tickets below this one are cancelled
  std::optional<std::chrono::steady_clock::time_point> pauseEnds_;
};

// What one text request ended with: the reply's text, or nothing and the
// client's error number (0 when a reply came but was refused or not text);
// and the reply's HTTP status (0 when none came).
struct TextReply {
  std::optional<std::u16string> text;
  uint32_t error = 0;
  int32_t status = 0;
};

// Sends one request (POST unless method is exactly "GET") for the call
// holding `ticket` of `cancel`, and answers the reply's text.  A store that
// asks for a later try is asked again (later_try.h); a cancel during the
// pause ends the request as cancelled.
TextReply textRequest(std::u16string_view url, std::u16string_view method, std::u16string_view charset,
                      const RequestParameters& parameters, TransferCancel& cancel, uint64_t ticket);

// Fetches fileUrl and saves its binary body at path, reporting to progress
// (may be null).  The body is written beside path and renamed onto it only
// when complete, so a failure or a cancel (through `cancel`) leaves no file
// and an earlier one untouched.  `error` receives the client's error number
// of a failure (0 when the server answered with something other than the
// file; a file error such as ERROR_DISK_FULL when it could not be written),
// `status` the HTTP status of the server's answer (0 when none came).  A
// server that asks for a later try is asked again, as for textRequest.
bool saveBookFile(std::u16string_view fileUrl, std::u16string_view path, DruskProgressCallback progress,
                  TransferCancel& cancel, uint32_t& error, int32_t& status);

}  // namespace lumeno::drusk
