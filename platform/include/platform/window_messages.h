// Messages between programs: the stand-in for finding another program's
// window by its caption (FindWindow) and sending it a command line
// (WM_COPYDATA with the identifier 1), a close request (WM_CLOSE) or a
// request to come to the front.
//
// A program that owns a findable window listens on a per-user local socket
// named after the window's caption, in $XDG_RUNTIME_DIR/lumeno/; "the window
// exists" means a connection succeeds.  One connection carries one message:
//   u32 message id, u32 payload byte count, the payload (UTF-8 text)
// and is answered by one u32 reply; numbers are little-endian.  The framing
// below is shared by every side: the client calls here, the plain server of
// window_message_server.h, and the programs' Qt servers.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lumeno {

enum class WindowMessage : uint32_t { CommandLine = 1, Close = 2, Raise = 3 };

// Longer payloads are refused by senders and receivers alike.
constexpr uint32_t kMaxWindowMessagePayload = 1u << 20;
// How long a sender waits for its reply (and a receiver for a whole message).
constexpr std::chrono::milliseconds kWindowMessageTimeout{5000};

// The socket of the window with this caption; empty when the runtime folder
// is unusable or the path would be too long for a socket address.
std::filesystem::path windowSocketPath(std::u16string_view caption);

// --- framing ---------------------------------------------------------------

std::string encodeWindowMessage(WindowMessage id, std::string_view payload);
std::string encodeWindowReply(uint32_t reply);
// The reply in the first four bytes; nothing when fewer arrived.
std::optional<uint32_t> decodeWindowReply(std::string_view bytes);

// Reads one message from bytes as they arrive.
class WindowMessageDecoder {
 public:
  enum class State { Incomplete, Complete, Invalid };
  // Takes the next bytes; Invalid (for good) on an unknown id, a payload over
  // the limit, or bytes after the end of the message.
  State feed(std::string_view bytes);
  State state() const { return state_; }
  WindowMessage id() const { return id_; }
  const std::string& payload() const { return payload_; }

 private:
  State state_ = State::Incomplete;
  std::string header_;
  WindowMessage id_ = WindowMessage::CommandLine;
  uint32_t length_ = 0;
  std::string payload_;
};

// --- ownership of a caption ------------------------------------------------

// Makes this process the owner of a caption: holds the caption's lock file
// and removes a socket left behind by an owner that died, so that a server
// may listen on windowSocketPath(caption).  The socket file is removed again
// when the claim ends.
class WindowCaptionClaim {
 public:
  // Nothing when another live process owns the caption, or the runtime
  // folder is unusable.
  static std::unique_ptr<WindowCaptionClaim> acquire(std::u16string_view caption);
  ~WindowCaptionClaim();
  WindowCaptionClaim(const WindowCaptionClaim&) = delete;
  WindowCaptionClaim& operator=(const WindowCaptionClaim&) = delete;
  const std::filesystem::path& socketPath() const { return socketPath_; }

 private:
  WindowCaptionClaim() = default;
  int lockFd_ = -1;
  std::filesystem::path socketPath_;
};

// --- client ----------------------------------------------------------------

// FindWindow by caption: true when a program listens for that caption.
bool windowExists(std::u16string_view caption);

// Sends one message and waits for the reply; nothing when no window has the
// caption, the payload is too long, or no reply came within the time-out.
std::optional<uint32_t> sendWindowMessage(std::u16string_view caption, WindowMessage id, std::string_view payload,
                                          std::chrono::milliseconds timeout = kWindowMessageTimeout);
// WM_COPYDATA with the identifier 1: hands over a command line.
std::optional<uint32_t> sendCommandLine(std::u16string_view caption, std::u16string_view commandLine,
                                        std::chrono::milliseconds timeout = kWindowMessageTimeout);
// WM_CLOSE, waiting until the receiver has handled it.
std::optional<uint32_t> sendClose(std::u16string_view caption,
                                  std::chrono::milliseconds timeout = kWindowMessageTimeout);
// Brings the window to the front.
std::optional<uint32_t> sendRaise(std::u16string_view caption,
                                  std::chrono::milliseconds timeout = kWindowMessageTimeout);

}  // namespace lumeno
