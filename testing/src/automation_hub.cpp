// The harness side of the programs' test driver; see automation_hub.h.
#include "testing/automation_hub.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace lumeno::testing {
namespace {

using Clock = std::chrono::steady_clock;

// How long a program that connected has to say hello.
constexpr std::chrono::seconds kHelloWait{10};

// Clamped at 0 because poll takes a negative timeout as a wait without end.
int millisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// Waits for `socket` to be readable until the deadline.
bool readable(int socket, Clock::time_point deadline) {
  // The time left is worked out anew on each pass, so signals that interrupt poll do not lengthen
  // the wait. Once the deadline has passed, poll runs with 0 and still reports data that is
  // already there.
  for (;;) {
    pollfd entry{socket, POLLIN, 0};
    const int ready = ::poll(&entry, 1, millisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    // Also true when the other end has hung up; the read that follows then finds the end of the
    // stream.
    return ready > 0;
  }
}

constexpr auto kPollInterval = std::chrono::milliseconds(100);

}  // namespace

// The session takes over the descriptor and closes it in its destructor, so the caller must not
// close it too.
AutomationSession::AutomationSession(int socket) : socket_(socket) {}

// Expects "hello PROGRAM PID". For "hello reader 1234" the search from index 6 finds the space at
// 12, which gives the program "reader" and the number 1234. A line without the second space is
// refused.
bool AutomationSession::readHello(Clock::time_point deadline) {
  std::string line;
  bool closed = false;
  if (!readLine(line, deadline, closed) || !line.starts_with("hello ")) return false;
  const size_t space = line.find(' ', 6);
  if (space == std::string::npos) return false;
  program_ = line.substr(6, space - 6);
  pid_ = static_cast<pid_t>(std::atol(line.c_str() + space + 1));
  return true;
}

AutomationSession::~AutomationSession() { ::close(socket_); }

// One read may bring several lines or part of one, so whatever follows the newline stays in
// buffer_ for the next call. A line already buffered is returned without looking at the deadline.
// On false, closed tells a lost connection from a time-out, and an unfinished line remains
// buffered.
bool AutomationSession::readLine(std::string& line, Clock::time_point deadline, bool& closed) {
  closed = false;
  for (;;) {
    if (const size_t end = buffer_.find('\n'); end != std::string::npos) {
      line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return true;
    }
    if (!readable(socket_, deadline)) return false;
    char chunk[4096];
    const ssize_t count = ::read(socket_, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      closed = true;
      return false;
    }
    buffer_.append(chunk, static_cast<size_t>(count));
  }
}

// The line must not contain a newline, since that would reach the program as two commands. Lines
// that arrive before the closing ok or err are collected in reply.lines. The timeout starts once
// the whole command has been sent.
AutomationReply AutomationSession::command(std::string_view line, std::chrono::milliseconds timeout) {
  const std::string text = std::string(line) + "\n";
  for (size_t written = 0; written < text.size();) {
    // MSG_NOSIGNAL turns a write to a program that has gone into an error instead of a SIGPIPE
    // that would end the test process. send may accept only part of the text, hence the loop.
    const ssize_t count = ::send(socket_, text.data() + written, text.size() - written, MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return {false, "closed", {}};
    written += static_cast<size_t>(count);
  }
  const Clock::time_point deadline = Clock::now() + timeout;
  AutomationReply reply;
  for (std::string received;;) {
    bool closed = false;
    // The lines received so far are handed back even on failure.
    if (!readLine(received, deadline, closed)) return {false, closed ? "closed" : "time-out", std::move(reply.lines)};
    // "ok 12" gives the status "12" and a bare "ok" an empty one. A line such as "okay" matches
    // neither form and counts as data.
    if (received == "ok" || received.starts_with("ok ")) {
      reply.ok = true;
      reply.status = received.size() > 3 ? received.substr(3) : "";
      return reply;
    }
    if (received == "err" || received.starts_with("err ")) {
      reply.status = received.size() > 4 ? received.substr(4) : "";
      return reply;
    }
    reply.lines.push_back(std::move(received));
  }
}

// Asks again at intervals until the target is shown. A target that is not found is retried, as it
// may still appear; only a closed connection or the deadline ends the wait. The deadline is
// checked after the question, so even a zero timeout asks once.
bool AutomationSession::waitVisible(std::string_view target, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    const AutomationReply found = command("find " + std::string(target));
    // "ok CLASS NAME VISIBLE X Y W H"
    if (found.ok) {
      // VISIBLE is the third field, right after the second space: in "Button save 1 0 0 80 24"
      // that space is at index 11 and the flag at 12.
      const size_t first = found.status.find(' ');
      const size_t second = first == std::string::npos ? first : found.status.find(' ', first + 1);
      if (second != std::string::npos && found.status.compare(second + 1, 1, "1") == 0) return true;
    }
    if (found.status == "closed" || Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// Works like waitVisible, but compares the whole status of a get with value, so a partial match
// does not count.
bool AutomationSession::waitProperty(std::string_view target, std::string_view property, std::string_view value,
                                     std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    const AutomationReply got = command("get " + std::string(target) + " " + std::string(property));
    if (got.ok && got.status == value) return true;
    if (got.status == "closed" || Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// Lines that still arrive are read and dropped, because the end of the stream comes only after
// them. Reaching the deadline first gives false.
bool AutomationSession::waitClosed(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (std::string line;;) {
    bool closed = false;
    if (readLine(line, deadline, closed)) continue;
    return closed;
  }
}

// With an empty folder the hub makes a scratch folder of its own and keeps it in a member, so that
// it lasts as long as the socket inside it.
AutomationHub::AutomationHub(const std::filesystem::path& folder) {
  std::filesystem::path where = folder;
  if (where.empty()) {
    scratch_ = std::make_unique<ScratchFolder>();
    where = scratch_->path();
  }
  path_ = where / "automation.sock";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path_.string();
  // sun_path is a small fixed array; >= leaves room for the terminating zero that strcpy writes as
  // well.
  if (text.size() >= sizeof address.sun_path) {
    std::fprintf(stderr, "automation socket path too long: %s\n", text.c_str());
    std::abort();
  }
  std::strcpy(address.sun_path, text.c_str());
  // A socket file left at this path would make bind fail with an address in use.
  std::filesystem::remove(path_);
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Only this user may drive the programs: the socket is made 0600 before
  // anything can connect.
  const mode_t saved = ::umask(0177);
  const bool bound = listener_ >= 0 && ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::umask(saved);
  if (!bound || ::listen(listener_, 16) != 0) {
    std::fprintf(stderr, "cannot listen on %s: %s\n", text.c_str(), std::strerror(errno));
    std::abort();
  }
}

AutomationHub::~AutomationHub() {
  // Destroys the sessions and so closes their sockets; pointers handed out by waitForProgram end
  // here.
  sessions_.clear();
  if (listener_ >= 0) ::close(listener_);
  std::error_code ignored;
  // The overload with an error code is used so that a failed removal does not throw out of the
  // destructor.
  std::filesystem::remove(path_, ignored);
}

// True means that a connection was dealt with, not that a session was added: one without a proper
// hello is closed and dropped. False means the deadline passed or the accept failed.
bool AutomationHub::acceptOne(Clock::time_point deadline) {
  if (!readable(listener_, deadline)) return false;
  const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (socket < 0) return false;
  auto session = std::make_unique<AutomationSession>(socket);
  // A program says hello just after it connects; one that does not is not
  // driven.  The hello gets its own wait, not what is left of the caller's:
  // a connection accepted as a short poll ends would otherwise be dropped
  // in the moment between the program's connect and its hello.
  if (!session->readHello(std::max(deadline, Clock::now() + kHelloWait))) return true;
  sessions_.push_back(std::move(session));
  // handedOut_ runs parallel to sessions_ by index, so both must grow together.
  handedOut_.push_back(false);
  return true;
}

// Each session is given out once, so two programs of the same name are returned by two calls, in
// the order they were accepted. Sessions of other programs stay stored for later calls. The hub
// keeps ownership of the result, which is null when acceptOne gives up.
AutomationSession* AutomationHub::waitForProgram(std::string_view program, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    for (size_t i = 0; i < sessions_.size(); ++i) {
      if (!handedOut_[i] && sessions_[i]->program() == program) {
        handedOut_[i] = true;
        return sessions_[i].get();
      }
    }
    if (!acceptOne(deadline)) return nullptr;
  }
}

}  // namespace lumeno::testing
