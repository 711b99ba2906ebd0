// The store the shelf services' tests talk to: a temporary HOME, the store
// simulator over HTTPS (the build's fixture library unless told otherwise),
// and the shelf's host settings and trusted certificate pointed at it.
// Also a dump of the three library files, to compare a library before and
// after an operation.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "testing/scratch.h"
#include "testing/store_simulator.h"

namespace shelf::tests {

class ShelfStore {
 public:
  explicit ShelfStore(std::vector<std::string> faults = {});
  ~ShelfStore();
  lumeno::testing::StoreSimulatorProcess& simulator() { return simulator_; }
  const lumeno::testing::StoreSimulatorProcess& simulator() const { return simulator_; }
  const std::filesystem::path& home() const { return home_.path(); }
  // The routes of the requests served so far, in order.
  std::vector<std::string> routesServed() const { return simulator_.routesServed(); }
  // The request log lines of one route.
  std::vector<std::string> requestsOf(const std::string& route) const { return simulator_.requestsOf(route); }

 private:
  lumeno::testing::TemporaryHome home_;
  lumeno::testing::StoreSimulatorProcess simulator_;
};

// Every row of every table of bookshelf.db, download.db and readinfo.db, as
// text, in a fixed order.
std::string libraryDump();

}  // namespace shelf::tests
