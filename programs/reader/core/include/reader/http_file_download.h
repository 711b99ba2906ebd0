// HttpFileDownload: the transfer behind the reader's download dialog.  It
// fetches one address over HTTP or HTTPS through the HTTP client's transfer
// layer (its wire rules: HTTP/1.1, TLS verified, at most 10 redirects and
// never from https to http, the connect and stall time-outs) into
// "<target>.part", renamed to the target only when the whole body of a 200
// response arrived (and matched its Content-Length), so an earlier file of
// that name survives any failure.  It runs on the dialog's worker thread
// and reports status texts and progress there; Cancel, from any thread,
// wakes the transfer at once, so Run returns promptly even while the server
// sends nothing, and the partial file is removed.  Only http and https
// addresses are fetched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace lumeno::webbit {
class CancelSignal;
}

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
  // Shown with the text: the HTTP status, or the error number (the HTTP
  // client's WinHTTP numbers, a Windows file error number).
  int32_t code = 0;
};

class HttpFileDownload {
 public:
  HttpFileDownload();
  ~HttpFileDownload();
  HttpFileDownload(const HttpFileDownload&) = delete;
  HttpFileDownload& operator=(const HttpFileDownload&) = delete;

  // Blocks until the transfer ended.  `user` and `password` are sent as
  // basic credentials when `user` is not empty.
  DownloadResult Run(const std::u16string& url, const std::filesystem::path& target, const std::u16string& user,
                     const std::u16string& password, const DownloadEvents& events);
  // Any thread; a Run that starts later ends at once as cancelled.
  void Cancel();
  bool Cancelled() const;

 private:
  std::unique_ptr<lumeno::webbit::CancelSignal> cancel_;
};

// The address with "http://" put in front when it names no scheme.
std::u16string WithScheme(std::u16string_view url);
// The host named by an address (empty when none).
std::u16string HostOfUrl(std::u16string_view url);

}  // namespace Qorin
