// CHttpDown: the small downloader the audio-book player and the link handler
// share.  It fetches one address with a plain GET and either writes the
// reply body to a file, reporting progress, or returns it as text.
//
// One object serves one request, on one thread at a time: construct it with
// the address, Open, then one of SaveToFile or ReadText.  Cancel is the one
// call another thread may make (a window closing while its worker waits).
// The transfer runs over the HTTP client's libcurl layer, so it keeps that
// layer's wire rules: HTTP/1.1, TLS always verified (LUMENO_CA_FILE for test
// certificates), redirects followed but never from https to http, 60 s to
// connect and a stall time-out of 30 s; a text body must come within the
// client's deadline and under its size cap.
//
// No Qt here: progress goes to a plain callback, and each program turns it
// into whatever its window needs (a posted event, for example).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lumeno {

namespace webbit {
class CancelSignal;
class HttpTransfer;
}

// An address taken apart.
struct HttpDownUrl {
  std::u16string scheme;  // "http" or "https", lower-case
  std::u16string host;    // without the port
  int port = 0;           // the explicit port, else 80 or 443
  std::u16string path;    // from the first "/" after the host; "/" when none
  std::u16string query;   // after the first "?", without it; may be empty
};

// Progress of SaveToFile, called on the saving thread after every written
// piece: the reply's Content-Length (0 when it named none) and the bytes
// written so far.  Answer false to stop the download.
using HttpDownProgress = bool (*)(void* user, int64_t contentLength, int64_t bytesWrittenSoFar);

class CHttpDown {
 public:
  // Keeps the address; nothing is sent before Open.
  explicit CHttpDown(std::u16string_view url);
  ~CHttpDown();
  CHttpDown(const CHttpDown&) = delete;
  CHttpDown& operator=(const CHttpDown&) = delete;

  // Drops the connection and whatever of the reply is unread.  The length
  // becomes 0; HasNoLength keeps its answer.
  void Close();

  // Takes an address apart: "scheme://host[:port][/path][?query]", or
  // without "scheme://" an http address.  The scheme is http or https in any
  // case; the host is letters, digits, ".", "-" and "_" only (so no user
  // information, blank or escape can make the host we fetch from differ from
  // the host a caller checked); the port is 1 to 65535.  False otherwise.
  static bool ParseUrl(std::u16string_view url, HttpDownUrl& parts);

  // Sends the request and reads the reply's head.  The address is trimmed
  // and, when it starts with neither "http://" nor "https://" (any case),
  // taken as an http address.  True when the final reply (after redirects)
  // has status 200 and a readable length, or none.
  bool Open();

  // Writes the body to `path` through "<path>.part", which becomes `path`
  // only when the whole body arrived (as long as the Content-Length said,
  // when it said one).  False, with the part file removed and any earlier
  // file at `path` untouched, when the reply declared a length of 0, the
  // path is empty, the file cannot be written, the transfer fails or falls
  // short, or `progress` answers false.  Call once, after a successful Open.
  bool SaveToFile(std::u16string_view path, HttpDownProgress progress = nullptr, void* user = nullptr);

  // The whole body as text, read as UTF-8 whatever the Content-Type says and
  // ending at its first zero byte.  Empty when Open did not succeed, the
  // reply declared a length of 0, or the body failed or fell short of its
  // Content-Length.  Call once, after a successful Open.
  std::u16string ReadText();

  // The reply carried no Content-Length (a chunked reply, or one that ends
  // when the server closes).
  bool HasNoLength() const { return noLength; }
  // The reply's Content-Length; 0 when it named none.
  int64_t GetContentLength() const { return contentLength; }
  // The reply's Content-Type; empty when it named none.
  const std::u16string& GetContentType() const { return contentType; }
  // The final reply's status code after the last Open; 0 when no reply
  // arrived (no connection, a time-out, a cancel), which is how a caller
  // tells a server that answered "no" from one it could not reach.
  int32_t GetStatus() const { return status; }

  // Callable from any thread: the request under way, and any later Open,
  // SaveToFile or ReadText of this object, fail at once instead of waiting
  // for a slow or stalled server.
  void Cancel();

 private:
  bool readHead();

  std::u16string url;
  HttpDownUrl parts;
  std::u16string contentType;
  int32_t status = 0;
  bool noLength = false;
  int64_t contentLength = 0;
  bool opened = false;  // the last Open succeeded and its reply is unread

  // Cancel may come from another thread: the signal lives as long as this
  // object and wakes whichever transfer is waiting on it.
  std::unique_ptr<webbit::CancelSignal> cancel;
  std::unique_ptr<webbit::HttpTransfer> transfer;
};

}  // namespace lumeno
