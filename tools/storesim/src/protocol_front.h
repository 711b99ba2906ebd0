// One loopback port that speaks both HTTP and HTTPS.
//
// The programs pick the scheme per request (the shelf logs in over HTTPS and
// reads its lists over HTTP from the same host setting), so with TLS the
// simulator must answer both on one port.  The front accepts each
// connection, looks at its first byte without taking it (a TLS handshake
// starts with 0x16) and relays the connection's bytes to the simulator's
// HTTPS or HTTP server, both listening on private loopback ports.
#pragma once

#include <atomic>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace lumeno::storesim {

class ProtocolFront {
 public:
  ProtocolFront(int plainPort, int securePort) : plainPort_(plainPort), securePort_(securePort) {}
  ~ProtocolFront();
  ProtocolFront(const ProtocolFront&) = delete;
  ProtocolFront& operator=(const ProtocolFront&) = delete;

  // Listens on 127.0.0.1:port (0: a free port); false when it cannot.
  bool start(int port);
  void stop();
  int port() const { return port_; }

 private:
  void acceptLoop();
  void relay(int client);

  int plainPort_;
  int securePort_;
  int port_ = 0;
  int listener_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::atomic<bool> stopping_ = false;
  std::thread acceptor_;
  std::mutex mutex_;
  std::list<std::thread> relays_;
  std::vector<std::thread::id> finished_;  // relays that ended, to be joined
};

}  // namespace lumeno::storesim
