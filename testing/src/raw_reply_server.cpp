// The raw reply server; see raw_reply_server.h.
#include "testing/raw_reply_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/text.h"

namespace lumeno::testing {
namespace {

// How often a waiting accept or read looks at the stop flag.
constexpr int kPollMs = 20;

}  // namespace

// Binding to port 0 lets the kernel pick a free port, which getsockname then reads back. The
// socket listens before the thread starts, so a client can connect as soon as the constructor
// returns.
RawReplyServer::RawReplyServer(Writer writer) : writer_(std::move(writer)) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 8) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::abort();
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

// The join waits for a running writer_ to return. The listener is closed only afterwards, because
// serve() polls it until it sees the flag.
RawReplyServer::~RawReplyServer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  stopped_.notify_all();
  thread_.join();
  close(listener_);
}

std::u16string RawReplyServer::url16(std::string_view pathAndQuery) const {
  return utf8ToUtf16("http://127.0.0.1:" + std::to_string(port_) + std::string(pathAndQuery));
}

// Waits without a time limit. The flag stays set after the first client, so later calls return at
// once.
void RawReplyServer::waitForClient() {
  std::unique_lock lock(mutex_);
  clientArrived_.wait(lock, [this] { return clientSeen_; });
}

bool RawReplyServer::stopping() const {
  std::lock_guard lock(mutex_);
  return stop_;
}

// Connections are answered one at a time; further clients wait in the listen queue until the
// writer returns.
void RawReplyServer::serve() {
  while (!stopping()) {
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, kPollMs) <= 0) continue;
    const int socket = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) continue;
    answer(socket);
    close(socket);
  }
}

// Calls the writer once the blank line ending the request head has come, without waiting for a
// body. A client that closes earlier gets no reply, though its first bytes already release
// waitForClient().
void RawReplyServer::answer(int socket) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    if (stopping()) return;
    pollfd waiting{socket, POLLIN, 0};
    if (poll(&waiting, 1, kPollMs) <= 0) continue;
    const ssize_t count = recv(socket, buffer, sizeof buffer, 0);
    if (count <= 0) return;
    request.append(buffer, size_t(count));
    {
      std::lock_guard lock(mutex_);
      clientSeen_ = true;
    }
    clientArrived_.notify_all();
  }
  Connection connection(*this, socket);
  writer_(connection);
}

// A send may take only part of the bytes, so the rest goes round again. MSG_NOSIGNAL turns a
// closed connection into false instead of a SIGPIPE that would end the program.
bool RawReplyServer::Connection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    if (server_.stopping()) return false;
    pollfd waiting{socket_, POLLOUT, 0};
    if (poll(&waiting, 1, kPollMs) <= 0) continue;
    const ssize_t count = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count <= 0) return false;
    server_.bytesSent_ += size_t(count);
    bytes.remove_prefix(size_t(count));
  }
  return true;
}

bool RawReplyServer::Connection::pause(std::chrono::milliseconds interval) {
  std::unique_lock lock(server_.mutex_);
  // True when the whole interval passed, false as soon as the server stops. The predicate reads
  // stop_ directly, since stopping() would lock the mutex already held here.
  return !server_.stopped_.wait_for(lock, interval, [this] { return server_.stop_; });
}

}  // namespace lumeno::testing
