// The HTTP/HTTPS front; see protocol_front.h.
#include "protocol_front.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace lumeno::storesim {
namespace {

// Accepts loopback connections on one port and relays each, on a thread of its own, to the plain
// or the secure server according to its first byte. The accept loop starts the relays and joins
// those that have reported their end in a list shared under the mutex. A pipe wakes the blocked
// polls when the front stops.
constexpr unsigned char kTlsHandshake = 0x16;

// The relay passes each piece on as it comes; Nagle's algorithm would hold
// a reply's later pieces back for the peer's delayed acknowledgement.
void sendAtOnce(int socket) {
  const int yes = 1;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

int connectLoopback(int port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(socket);
    return -1;
  }
  sendAtOnce(socket);
  return socket;
}

}  // namespace

ProtocolFront::~ProtocolFront() { stop(); }

bool ProtocolFront::start(int port) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return false;
  const int yes = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int wake[2];
  // With port 0 the system picks the port, so getsockname reads the real one back into the address
  // before it is stored.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 64) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || pipe2(wake, O_CLOEXEC) != 0) {
    close(listener_);
    listener_ = -1;
    return false;
  }
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { acceptLoop(); });
  return true;
}

// Does nothing unless the acceptor thread is running, so the destructor may call it after an
// explicit stop. The acceptor is joined first, since it alone adds relays; the descriptors are
// closed last, when no thread polls them any more.
void ProtocolFront::stop() {
  if (!acceptor_.joinable()) return;
  stopping_ = true;
  const char byte = 0;
  // Nobody reads this byte, so the pipe stays readable and the one write wakes the acceptor and
  // all relays.
  [[maybe_unused]] const auto written = write(wakeWrite_, &byte, 1);
  acceptor_.join();
  std::list<std::thread> relays;
  {
    // The list is taken out under the lock but joined without it: a relay needs the same mutex to
    // report its end, and joining while holding it would deadlock.
    std::lock_guard lock(mutex_);
    relays.swap(relays_);
  }
  for (auto& relay : relays) relay.join();
  close(listener_);
  close(wakeRead_);
  close(wakeWrite_);
}

void ProtocolFront::acceptLoop() {
  while (!stopping_) {
    pollfd waits[] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (poll(waits, 2, -1) < 0 || waits[1].revents) continue;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    sendAtOnce(client);
    std::lock_guard lock(mutex_);
    // Threads of finished connections are joined here, so a long run does
    // not gather them.
    for (auto relay = relays_.begin(); relay != relays_.end();) {
      if (std::find(finished_.begin(), finished_.end(), relay->get_id()) == finished_.end()) {
        ++relay;
        continue;
      }
      // Joining under the lock is short: a relay listed as finished has already released the mutex
      // and only has to return.
      relay->join();
      relay = relays_.erase(relay);
    }
    // Ids must not outlive their joined threads, because the system may give the same id to a
    // later relay.
    finished_.clear();
    // The lock is still held, so even a very short relay is in the list before it can report its
    // end.
    relays_.emplace_back([this, client] { relay(client); });
  }
}

void ProtocolFront::relay(int client) {
  // Wait for the first byte (or the end) without taking it.
  pollfd first[] = {{client, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
  unsigned char byte = 0;
  const int server = poll(first, 2, -1) > 0 && first[0].revents && recv(client, &byte, 1, MSG_PEEK) == 1
                         ? connectLoopback(byte == kTlsHandshake ? securePort_ : plainPort_)
                         : -1;
  if (server >= 0) {
    char buffer[64 * 1024];
    bool clientOpen = true, serverOpen = true;
    while (clientOpen || serverOpen) {
      // poll skips negative descriptors, so a side that has ended no longer wakes the loop while
      // the other still delivers.
      pollfd waits[] = {
          {clientOpen ? client : -1, POLLIN, 0}, {serverOpen ? server : -1, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
      if (poll(waits, 3, -1) < 0 || waits[2].revents) break;
      for (int side = 0; side < 2; ++side) {
        if (!waits[side].revents) continue;
        const int from = side == 0 ? client : server, to = side == 0 ? server : client;
        const ssize_t got = recv(from, buffer, sizeof buffer, 0);
        bool sent = got > 0;
        // send may take only part of the bytes, so it is repeated until the piece is through.
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE.
        for (ssize_t done = 0; sent && done < got;) {
          const ssize_t put = send(to, buffer + done, size_t(got - done), MSG_NOSIGNAL);
          sent = put > 0;
          done += put > 0 ? put : 0;
        }
        // Only one direction ends here: a client that has shut down its sending side still
        // receives the rest of its reply.
        if (!sent) {
          // One side finished: pass the end on and stop reading that side.
          shutdown(to, SHUT_WR);
          (side == 0 ? clientOpen : serverOpen) = false;
        }
      }
    }
    close(server);
  }
  close(client);
  std::lock_guard lock(mutex_);
  finished_.push_back(std::this_thread::get_id());
}

}  // namespace lumeno::storesim
