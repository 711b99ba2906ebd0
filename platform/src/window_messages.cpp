// Framing, caption ownership and the client side of messages between
// programs; see window_messages.h.
#include "platform/window_messages.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>

#include "file_store.h"
#include "platform/known_folders.h"
#include "platform/text.h"

namespace lumeno {
namespace {

// Carries numbered messages over Unix sockets whose paths derive from window captions. A sender
// connects, sends one frame (id, payload length, payload) and waits for a four-byte reply; a
// receiver feeds what arrives to the decoder. Numbers travel lowest byte first on every machine,
// so both ends must change together. A receiver first acquires the caption's claim, a file lock
// that admits one owner at a time and clears the way for its socket.
void putU32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(char((value >> shift) & 0xFF));
}

// Bytes 04 01 00 00 give 0x0104, which is 260. The caller makes sure that four bytes are there.
uint32_t getU32(std::string_view bytes) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | uint8_t(bytes[size_t(i)]);
  return value;
}

int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // A passed deadline gives 0, since poll would take a negative time-out as waiting for ever.
  return left.count() < 0 ? 0 : int(std::min<int64_t>(left.count(), INT32_MAX));
}

// A non-blocking connection to the caption's socket; -1 when nobody listens.
int connectTo(std::u16string_view caption) {
  const std::filesystem::path path = windowSocketPath(caption);
  if (path.empty()) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.string().copy(address.sun_path, sizeof address.sun_path - 1);
  // A Unix socket connects at once or fails, even when non-blocking, so there is nothing to wait
  // for; a listener with a full queue also counts as a failure.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool sendAll(int fd, std::string_view bytes, std::chrono::steady_clock::time_point deadline) {
  while (!bytes.empty()) {
    // Without MSG_NOSIGNAL a receiver that has closed would raise SIGPIPE, which ends the program
    // by default.
    ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      bytes.remove_prefix(size_t(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN) return false;
    pollfd writable{fd, POLLOUT, 0};
    if (::poll(&writable, 1, millisecondsUntil(deadline)) <= 0) return false;
  }
  return true;
}

}  // namespace

std::filesystem::path windowSocketPath(std::u16string_view caption) {
  const std::filesystem::path runtime = runtimeFolder();
  if (runtime.empty()) return {};
  // Captions match ignoring case, as FindWindow's do.  Only the hash names the
  // file: a socket address holds at most 107 bytes.
  std::filesystem::path path = runtime / "lumeno" / detail::safeFileNameFor(asciiLowered(caption), 0, ".sock");
  // Leaves room for the closing zero: 107 bytes pass, 108 give the empty path that callers take as
  // failure.
  if (path.string().size() >= sizeof(sockaddr_un::sun_path)) return {};
  return path;
}

// --- framing ---------------------------------------------------------------

std::string encodeWindowMessage(WindowMessage id, std::string_view payload) {
  std::string frame;
  putU32(frame, uint32_t(id));
  putU32(frame, uint32_t(payload.size()));
  frame += payload;
  return frame;
}

std::string encodeWindowReply(uint32_t reply) {
  std::string bytes;
  putU32(bytes, reply);
  return bytes;
}

std::optional<uint32_t> decodeWindowReply(std::string_view bytes) {
  if (bytes.size() < 4) return std::nullopt;
  return getU32(bytes);
}

WindowMessageDecoder::State WindowMessageDecoder::feed(std::string_view bytes) {
  // One decoder takes one message, so a byte after a complete frame spoils it.
  if (state_ != State::Incomplete) {
    if (!bytes.empty()) state_ = State::Invalid;
    return state_;
  }
  // Pieces may split anywhere: with 5 header bytes held and 10 arriving, 3 complete the header and
  // 7 go on to the payload.
  size_t take = std::min(bytes.size(), 8 - header_.size());
  header_.append(bytes.substr(0, take));
  bytes.remove_prefix(take);
  if (header_.size() < 8) return state_;
  const uint32_t id = getU32(header_);
  length_ = getU32(std::string_view(header_).substr(4));
  // The length is checked before any payload is stored, which bounds what a sender can make us
  // hold. A new message id needs this range widened.
  if (id < 1 || id > 3 || length_ > kMaxWindowMessagePayload) return state_ = State::Invalid;
  id_ = WindowMessage(id);
  take = std::min<size_t>(bytes.size(), length_ - payload_.size());
  payload_.append(bytes.substr(0, take));
  bytes.remove_prefix(take);
  if (!bytes.empty()) return state_ = State::Invalid;
  // An empty payload, as sendClose and sendRaise send, completes with the header alone.
  if (payload_.size() == length_) state_ = State::Complete;
  return state_;
}

// --- ownership of a caption ------------------------------------------------

std::unique_ptr<WindowCaptionClaim> WindowCaptionClaim::acquire(std::u16string_view caption) {
  const std::filesystem::path socketPath = windowSocketPath(caption);
  if (socketPath.empty() || !detail::makePrivateFolders(socketPath.parent_path())) return nullptr;
  std::filesystem::path lockPath = socketPath;
  // The lock needs a file that stays: each owner removes and remakes the socket file.
  lockPath.replace_extension(".lock");
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return nullptr;
  }
  // Whoever held the lock before us is gone; its socket, if any, is stale.
  ::unlink(socketPath.c_str());
  std::unique_ptr<WindowCaptionClaim> claim(new WindowCaptionClaim);
  claim->lockFd_ = fd;
  claim->socketPath_ = socketPath;
  return claim;
}

// The socket file goes while the lock is still held; in the other order this could delete the
// socket of the next owner.
WindowCaptionClaim::~WindowCaptionClaim() {
  ::unlink(socketPath_.c_str());
  ::close(lockFd_);
}

// --- client ----------------------------------------------------------------

bool windowExists(std::u16string_view caption) {
  // Connecting and closing without a byte is a look-up: the server sees an early close and calls
  // no handler.
  int fd = connectTo(caption);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::optional<uint32_t> sendWindowMessage(std::u16string_view caption, WindowMessage id, std::string_view payload,
                                          std::chrono::milliseconds timeout) {
  if (payload.size() > kMaxWindowMessagePayload) return std::nullopt;
  // Sending and waiting for the reply share this one deadline.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int fd = connectTo(caption);
  if (fd < 0) return std::nullopt;
  std::string reply;
  if (sendAll(fd, encodeWindowMessage(id, payload), deadline)) {
    while (reply.size() < 4) {
      pollfd readable{fd, POLLIN, 0};
      int ready = ::poll(&readable, 1, millisecondsUntil(deadline));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char bytes[4];
      ssize_t got = ::recv(fd, bytes, 4 - reply.size(), 0);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0) break;
      reply.append(bytes, size_t(got));
    }
  }
  ::close(fd);
  // A time-out or early close leaves fewer than four bytes and so gives nothing, though the
  // receiver may still have acted on the message.
  return decodeWindowReply(reply);
}

std::optional<uint32_t> sendCommandLine(std::u16string_view caption, std::u16string_view commandLine,
                                        std::chrono::milliseconds timeout) {
  return sendWindowMessage(caption, WindowMessage::CommandLine, utf16ToUtf8(commandLine), timeout);
}

std::optional<uint32_t> sendClose(std::u16string_view caption, std::chrono::milliseconds timeout) {
  return sendWindowMessage(caption, WindowMessage::Close, {}, timeout);
}

std::optional<uint32_t> sendRaise(std::u16string_view caption, std::chrono::milliseconds timeout) {
  return sendWindowMessage(caption, WindowMessage::Raise, {}, timeout);
}

}  // namespace lumeno
