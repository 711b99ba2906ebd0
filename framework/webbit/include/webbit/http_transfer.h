// One HTTP exchange at a time over libcurl, with the response head and the
// body available separately.
//
// Callers of the client expect the request to return once the response head
// has arrived, a text body to be read whole at once, and a binary body to stay
// on the wire until a save streams it.  libcurl runs the transfer in a multi
// handle driven on the caller's thread: the head is collected by the header
// callback; until someone asks for the body, the write callback pauses the
// transfer, so the body waits in the socket and libcurl's one read buffer.
// Nothing here spins: waiting is curl_multi_poll with a deadline.
//
// Wire rules for every request: HTTP/1.1, TLS verified, redirects followed
// (at most 10, never from https to http), 60 s to connect and a stall
// time-out when no byte arrives for 30 s while we wait for one.
//
// A stall time-out alone lets a server that drips a byte now and then hold
// the caller for ever, so the response head and a body read whole must also
// arrive within a deadline counted from the request's start (120 s), and a
// body read whole is capped (32 MiB).  A streamed body (a save to disk) has
// only the stall time-out: big books take long.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "webbit/cancel_signal.h"

struct curl_slist;  // libcurl's header list

namespace lumeno::webbit {

// Sets libcurl up for the process, once, on the calling thread: a program's
// main calls it (or QuvoWebbit_setUp, webbit.h) before any thread that may
// make a request starts; later calls do nothing.
void setUpTransfers();

class HttpTransfer {
 public:
  struct Request {
    std::string url;  // absolute, already percent-encoded
    bool isPost = false;
    std::string body;  // form body of a POST; empty sends none (no Content-Type)
    std::string userAgent = "Drusk Webbit/0.3.1";
    // Sent as basic credentials when `userName` is not empty.  libcurl keeps
    // them to the host named by `url`: a redirect to another host gets none.
    std::string userName;
    std::string password;
  };

  // Receives each piece of a streamed body; answers false to stop.
  using BodySink = std::function<bool(std::span<const char>)>;

  enum class StreamEnd { Complete, Stopped, Failed };

  // `cancel`, when given, outlives the transfer; once raised, the transfer
  // fails with QUVOWEBBIT_ERROR_OPERATION_CANCELLED.
  explicit HttpTransfer(CancelSignal* cancel = nullptr);
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  // Sends the request and waits until the final response head has arrived.
  // False when the transfer failed first (errorCode() tells why).
  bool begin(const Request& request);

  // The final response head: status line and header lines with CRLF ends and
  // the closing empty line.
  const std::string& head() const { return head_; }

  // Reads the whole body into `body`, within the request's deadline and at
  // most the text-body cap; `body` never grows past the cap.  False when the
  // transfer failed (QUVOWEBBIT_ERROR_RESPONSE_TOO_LARGE past the cap).
  bool readBody(std::string& body);

  // Streams the body into `sink`, once.  A body that was already streamed,
  // or a transfer that ended in failure, gives Failed.
  StreamEnd streamBody(const BodySink& sink);

  // Ends the current exchange, dropping whatever remains unread.
  void abandon();

  // Asked at least every 100 ms while a request or a body is waited for;
  // answering true ends the exchange as cancelled (a stream as Stopped).
  // It lets a caller whose only channel is a progress function (the update
  // libraries') stop a transfer that receives nothing.  Empty: never asked.
  // A caller that can reach the transfer's thread raises the cancel signal
  // instead, which needs no polling.
  void setStopCheck(std::function<bool()> check) { stopCheck_ = std::move(check); }

  // Told the Location of each redirect that is followed, as the server sent
  // it, while begin() waits (a download dialog shows where it goes).
  void setRedirectReport(std::function<void(std::string_view location)> report) {
    redirectReport_ = std::move(report);
  }

  // The WinHTTP number of the last failure, 0 when none.
  uint32_t errorCode() const { return errorCode_; }

 private:
  enum class BodyMode { Hold, Buffer, Stream };
  using Clock = std::chrono::steady_clock;

  static size_t onHeader(char* data, size_t size, size_t count, void* self);
  static size_t onBody(char* data, size_t size, size_t count, void* self);
  static int onConnected(void* self, char*, char*, int, int);
  bool takeHeaderLine(std::string_view line);
  size_t takeBody(std::span<const char> piece);
  bool bufferPiece(std::span<const char> piece);

  void configure(const Request& request);
  // Runs the transfer until `ready()` holds or it ends; false when it ended
  // in failure or stalled.
  bool drive(const std::function<bool()>& ready);
  void resume();
  void fail(uint32_t code);
  uint32_t errorFor(int result) const;  // a CURLcode

  CancelSignal* cancel_ = nullptr;
  // libcurl's handles, held without their types so that callers compile
  // without libcurl's headers.
  void* multi_ = nullptr;
  void* easy_ = nullptr;
  curl_slist* headers_ = nullptr;
  std::string body_;  // the POST body; libcurl reads it while sending

  bool attached_ = false;  // easy_ is in multi_
  bool finished_ = false;  // the exchange ended (successfully or not)
  bool paused_ = false;
  bool streamed_ = false;   // the body has been handed out
  bool stopped_ = false;    // the sink asked to stop
  bool headFinal_ = false;  // head_ holds the final response's complete head
  bool headComplete_ = false;
  bool connectionReady_ = false;
  bool redirectRefused_ = false;  // a redirect from https to http was met
  bool failedInside_ = false;     // a callback could not do its work
  bool bodyTooLarge_ = false;     // a body read whole passed the cap
  std::string head_;
  BodyMode mode_ = BodyMode::Hold;
  std::string* buffer_ = nullptr;
  const BodySink* sink_ = nullptr;
  Clock::time_point lastActivity_;
  std::chrono::milliseconds stallTimeout_{30000};
  std::optional<Clock::time_point> deadline_;  // none while a body streams
  size_t bodyLimit_ = 0;
  uint32_t errorCode_ = 0;
  std::function<bool()> stopCheck_;
  std::function<void(std::string_view)> redirectReport_;
};

}  // namespace lumeno::webbit
