// The store simulator: every store service and the update server, on one
// loopback port, answering from a fixture folder.
//
// It registers the routes of route_table.h on a testing::LoopbackServer,
// runs each request through the fault switches, streams files instead of
// loading them, logs every request, and answers the control routes under
// "/_storesim/" (fault switches at run time).  The command-line program
// (main.cpp) and in-process tests both use this class.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fault_switches.h"
#include "protocol_front.h"
#include "request_log.h"
#include "route_table.h"
#include "store_state.h"
#include "testing/loopback_server.h"

namespace lumeno::storesim {

struct SimulatorOptions {
  std::filesystem::path fixtures;
  int port = 0;  // 0: a free port
  bool tls = false;
  // Where the certificate made for --tls goes; a fresh temporary folder when empty.
  std::filesystem::path certificateFolder;
  std::filesystem::path logFile;  // empty: standard error
  std::vector<FaultSetting> faults;
};

class StoreSimulator {
 public:
  // Loads the fixture; throws std::runtime_error when it is unusable.
  explicit StoreSimulator(SimulatorOptions options);
  ~StoreSimulator();
  StoreSimulator(const StoreSimulator&) = delete;
  StoreSimulator& operator=(const StoreSimulator&) = delete;

  // Binds and serves; false when the port cannot be bound.
  bool start();
  void stop();

  // "http://127.0.0.1:PORT", or with TLS "https://127.0.0.1:PORT" (the
  // same port also answers plain HTTP).
  std::string address() const;
  int port() const;
  // The PEM certificate clients must trust; empty without TLS.
  const std::filesystem::path& certificateFile() const { return certificate_.certificateFile; }
  FaultSwitches& faults() { return faults_; }

 private:
  void registerRoutes(testing::LoopbackServer& server, const std::string& scheme);
  void serve(const Route& route, const std::string& scheme, const httplib::Request& request,
             httplib::Response& response);
  void serveControl(const httplib::Request& request, httplib::Response& response);
  // Waits up to `milliseconds`, less when the simulator stops.
  void pause(long milliseconds);
  std::filesystem::path otherBookFile(const std::filesystem::path& notThis) const;

  SimulatorOptions options_;
  StoreState state_;
  RouteTable table_;
  FaultSwitches faults_;
  RequestLog log_;
  std::filesystem::path ownCertificateFolder_;
  testing::TestCertificate certificate_;
  std::unique_ptr<testing::LoopbackServer> server_;        // plain HTTP
  std::unique_ptr<testing::LoopbackServer> secureServer_;  // with TLS only
  std::unique_ptr<ProtocolFront> front_;                   // with TLS only
  std::mutex pauseMutex_;
  std::condition_variable pauseWake_;
  bool stopping_ = false;
};

}  // namespace lumeno::storesim
