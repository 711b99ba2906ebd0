// Starts the store simulator (build/bin/storesim) for a test and tells where
// it listens.
//
// Any suite that talks to the store or the update server starts one, on a
// free port, over the fixture library the build makes
// (build/storesim-fixtures) or a folder of its own, and points its host
// settings at address().  The request log is a file in a scratch folder;
// fault switches can be set at start or while it runs.  The process ends
// with the object.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "testing/scoped_environment.h"
#include "testing/scratch.h"

namespace lumeno::testing {

struct StoreSimulatorOptions {
  // Empty: the build's fixture library, found beside the program folder.
  std::filesystem::path fixtures;
  bool tls = false;
  // Start-up switches, "NAME[:ROUTE][=VALUE][*COUNT]".
  std::vector<std::string> faults;
};

class StoreSimulatorProcess {
 public:
  // Starts the simulator and waits until it listens; aborts the test
  // program with a message when it cannot.
  explicit StoreSimulatorProcess(StoreSimulatorOptions options = {});
  ~StoreSimulatorProcess();
  StoreSimulatorProcess(const StoreSimulatorProcess&) = delete;
  StoreSimulatorProcess& operator=(const StoreSimulatorProcess&) = delete;

  // "http://127.0.0.1:PORT" (https with tls).
  const std::string& address() const { return address_; }
  // "127.0.0.1:PORT", what a host setting holds.
  std::string host() const;
  int port() const;
  std::string url(std::string_view pathAndQuery) const { return address_ + std::string(pathAndQuery); }
  std::u16string url16(std::string_view pathAndQuery) const;
  // The certificate to trust (LUMENO_CA_FILE) with tls; empty without.
  const std::filesystem::path& certificateFile() const { return certificate_; }
  const std::filesystem::path& fixtures() const { return fixtures_; }

  // The request log's lines so far, one JSON object each.
  std::vector<std::string> logLines() const;
  // The routes of the requests served so far, in order.
  std::vector<std::string> routesServed() const;
  // The request log lines of one route.
  std::vector<std::string> requestsOf(std::string_view route) const;
  // Asks the simulator as a client would (a store route or a control
  // route, with its query); whether the answer was 200.
  bool get(const std::string& pathAndQuery);
  // Sets a switch through the control route; false when refused.
  bool setFault(std::string_view name, std::string_view route = "*", long value = 0, int count = -1);
  bool clearFaults();

  // The build's fixture library.
  static std::filesystem::path defaultFixtures();

 private:
  ScratchFolder scratch_;
  std::filesystem::path fixtures_;
  std::filesystem::path logFile_;
  std::filesystem::path certificate_;
  std::string address_;
  pid_t pid_ = -1;
};

// Holds the replies of `route` half way (the next `count` of them, every
// one with -1) until the test ends the transfer itself (a cancel, a stop) or
// the simulator stops.  A test that needs a transfer under way must not see
// it end by itself, however slow the machine: neither the simulator's pause
// nor the client's own stall time-out, which is lifted for the transfers
// this process starts while the hold lasts.
class HeldTransfer {
 public:
  HeldTransfer(StoreSimulatorProcess& simulator, std::string_view route, int count = 1);
  // Whether the simulator took the switch.
  bool held() const { return held_; }

 private:
  ScopedEnvironment patientClient_;
  bool held_;
};

}  // namespace lumeno::testing
