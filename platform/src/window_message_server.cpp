// The plain receiver of messages between programs; see
// window_message_server.h.
#include "platform/window_message_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>

namespace lumeno {

// Answers messages sent to a caption's socket on a thread of its own. The constructor takes the
// claim, the stop pipe and the listening socket in turn and starts the thread last, so a failed
// step leaves no thread. serve takes one connection at a time and answer runs the handler on that
// same thread, which makes later senders wait. stop wakes both through the pipe and joins the
// thread; release then closes the socket and drops the claim.
WindowMessageServer::WindowMessageServer(std::u16string_view caption, Handler handler)
    : handler_(std::move(handler)), claim_(WindowCaptionClaim::acquire(caption)) {
  if (!claim_ || ::pipe2(stopFds_, O_CLOEXEC) != 0) return;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  claim_->socketPath().string().copy(address.sun_path, sizeof address.sun_path - 1);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(claim_->socketPath().c_str(), 0600) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    return;
  }
  // Set before the thread starts, because serve reads it without a lock.
  listenFd_ = fd;
  thread_ = std::thread([this] { serve(); });
}

WindowMessageServer::~WindowMessageServer() {
  stop();
  release();
  for (int fd : stopFds_)
    if (fd >= 0) ::close(fd);
}

void WindowMessageServer::stop() {
  // Nobody reads this byte, so the pipe stays readable and both polls, in serve and in answer, see
  // it.
  if (stopFds_[1] >= 0) {
    char byte = 0;
    while (::write(stopFds_[1], &byte, 1) < 0 && errno == EINTR) {
    }
  }
  // A handler that calls stop is on the server's own thread, which cannot join itself; the socket
  // and claim then wait for a stop or the destructor on another thread.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
    thread_.join();
    release();
  }
}

void WindowMessageServer::release() {
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
  claim_.reset();
}

void WindowMessageServer::serve() {
  for (;;) {
    pollfd ready[2] = {{listenFd_, POLLIN, 0}, {stopFds_[0], POLLIN, 0}};
    if (::poll(ready, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Looked at first, so a stop wins over a waiting connection.
    if (ready[1].revents) return;
    if (!(ready[0].revents & POLLIN)) continue;
    int connection = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0) continue;
    answer(connection);
    ::close(connection);
  }
}

// Reads one message within the time-out, so a client that stalls cannot
// keep the window from others for long, and answers it.
void WindowMessageServer::answer(int connection) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) return;

  const auto deadline = std::chrono::steady_clock::now() + kWindowMessageTimeout;
  WindowMessageDecoder decoder;
  while (decoder.state() == WindowMessageDecoder::State::Incomplete) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // One deadline covers the whole message, so a client sending a byte at a time gains no extra
    // time.
    if (left.count() <= 0) return;
    pollfd ready[2] = {{connection, POLLIN, 0}, {stopFds_[0], POLLIN, 0}};
    int count = ::poll(ready, 2, int(left.count()));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0 || ready[1].revents) return;
    char buffer[65536];
    ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return;  // closed early: a look-up only, or a sender that gave up
    decoder.feed(std::string_view(buffer, size_t(got)));
  }
  if (decoder.state() != WindowMessageDecoder::State::Complete) return;
  const std::string reply = encodeWindowReply(handler_(decoder.id(), decoder.payload()));
  ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);  // four bytes always fit the socket's buffer
}

}  // namespace lumeno
