// A loopback TCP port that refuses every connection for as long as the
// object lives, for tests of "the server is not there".
//
// A port taken from a server that then stopped is free again at once, and
// another test running beside this one may bind it meanwhile: its server
// would then answer.  This port stays bound (never listening) instead, so
// connections to it are refused and no other socket can take it.
#pragma once

#include <string>

namespace lumeno::testing {

class ClosedPort {
 public:
  ClosedPort();
  ~ClosedPort();
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;

  int port() const { return port_; }
  // "127.0.0.1:<port>".
  std::string hostAndPort() const;

 private:
  int socket_ = -1;
  int port_ = 0;
};

}  // namespace lumeno::testing
