// The HTTP exchanges of the catalogue client, over the Webbit client: the
// text requests whose XML replies the reader reads, and the book-file save.
#pragma once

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

// Sends one request (POST unless method is exactly "GET") and answers the
// reply's text; nothing on any failure or when the reply is not text.
std::optional<std::u16string> textRequest(std::u16string_view url, std::u16string_view method,
                                          std::u16string_view charset, const RequestParameters& parameters);

// Lets another thread cancel the handle's book-file saves: the bulk
// downloader's stop must not wait for a whole book, nor leave it cut.  A
// cancel holds until it is lifted, so a download that was about to start
// when it came is refused too.
class DownloadCancel {
 public:
  // Cancels the running save and refuses later ones (true), or lets later
  // saves run again (false).
  void set(bool cancelled);
  bool cancelled();
  // Publishes the transfer now running; false when cancelled (the transfer
  // must not start).
  bool attach(QuvoWebbitHandle* client);
  void detach();

 private:
  std::mutex mutex_;
  QuvoWebbitHandle* client_ = nullptr;
  bool cancelled_ = false;
};

// Fetches fileUrl and saves its binary body at path, reporting to progress
// (may be null).  The body is written beside path and renamed onto it only
// when complete, so a failure or a cancel (through `cancel`) leaves no file
// and an earlier one untouched.
bool saveBookFile(std::u16string_view fileUrl, std::u16string_view path, DruskProgressCallback progress,
                  DownloadCancel& cancel);

}  // namespace lumeno::drusk
