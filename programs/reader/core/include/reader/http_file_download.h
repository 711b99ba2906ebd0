// HttpFileDownload: the transfer behind the reader's download dialog.  It
// fetches one address over HTTP or HTTPS with libcurl into
// "<target>.part" and renames that to the target only when the whole body
// of a 200 response arrived (and matched its Content-Length), so an earlier
// file of that name survives any failure.  It runs on the dialog's worker
// thread and reports status texts and progress there; Cancel, from any
// thread, makes Run return within about a second even while the server
// sends nothing, removing the partial file.
//
// Wire rules: HTTP/1.1, TLS verified (LUMENO_CA_FILE names extra trusted
// certificates for tests), only http and https, at most 10 redirects and
// never from https to http, 60 s to connect, 30 s without a byte fails.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace Qorin {

struct DownloadEvents {
  // A status text number of the dialog with its argument.
  std::function<void(int32_t textId, const std::u16string& argument)> status;
  // After each piece written: the amount so far and the total (-1 unknown).
  std::function<void(int64_t amount, int64_t total)> progress;
};

struct DownloadResult {
  enum Outcome { kComplete, kCancelled, kFailed, kAuthenticationRequired } outcome = kFailed;
  int32_t textId = 0;  // the error text when failed
  int32_t code = 0;    // the error code or HTTP status shown with it
};

class HttpFileDownload {
 public:
  // Blocks until the transfer ended.  `user` and `password` are sent as
  // basic credentials when `user` is not empty.
  DownloadResult Run(const std::u16string& url, const std::filesystem::path& target, const std::u16string& user,
                     const std::u16string& password, const DownloadEvents& events);
  void Cancel() { cancel_ = true; }
  bool Cancelled() const { return cancel_; }

 private:
  std::atomic<bool> cancel_{false};
};

// The address with "http://" put in front when it names no scheme.
std::u16string WithScheme(std::u16string_view url);
// The host named by an address (empty when none).
std::u16string HostOfUrl(std::u16string_view url);

}  // namespace Qorin
