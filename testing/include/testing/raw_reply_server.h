// A loopback TCP server for tests that need replies no HTTP library would
// send: header lines written one byte at a time, bodies that never end,
// header lines of a megabyte.
//
// Each connection's request head is read and dropped; the test's writer then
// produces the whole reply through a Connection, pacing it as it likes.  One
// connection is served at a time, on the server's own thread, and the server
// stops (the writer's send and pause answer false) when the object goes.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace lumeno::testing {

class RawReplyServer {
 public:
  class Connection {
   public:
    // Writes all of `bytes`; false once the client has gone or the server
    // is stopping.
    bool send(std::string_view bytes);
    // Waits `interval` unless the server stops first; false when it stops.
    bool pause(std::chrono::milliseconds interval);

   private:
    friend class RawReplyServer;
    Connection(RawReplyServer& server, int socket) : server_(server), socket_(socket) {}
    RawReplyServer& server_;
    int socket_;
  };
  using Writer = std::function<void(Connection&)>;

  explicit RawReplyServer(Writer writer);
  ~RawReplyServer();
  RawReplyServer(const RawReplyServer&) = delete;
  RawReplyServer& operator=(const RawReplyServer&) = delete;

  // "http://127.0.0.1:<port>" followed by pathAndQuery.
  std::u16string url16(std::string_view pathAndQuery) const;
  // Bytes written to clients so far, over all connections.
  size_t bytesSent() const { return bytesSent_; }
  // Waits until a client has sent its first bytes: an HTTP request head,
  // or the hello of a TLS client, which this server never answers (so that
  // client waits as on a server that accepts and then says nothing).
  void waitForClient();

 private:
  void serve();
  void answer(int socket);
  bool stopping() const;

  Writer writer_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<size_t> bytesSent_{0};
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;
  std::condition_variable clientArrived_;
  bool clientSeen_ = false;
  std::thread thread_;
};

}  // namespace lumeno::testing
