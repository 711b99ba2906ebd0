// What the note-synchronisation tests share: a store simulator over the
// build's fixture library with the store host pointed at it, a fresh
// library in a temporary HOME with synchronisation on, a module object
// under the fixture member, notes made as the reader makes them, and
// looks at the store's copy and the library's rows.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/shelvane.h"
#include "shelvane/shelvane.h"
#include "testing/scratch.h"
#include "testing/store_simulator.h"

namespace shelvane_tests {

// The fixture member and a book file the store keeps three notes of (a
// position, a bookmark and a memo), and a book file it keeps none of.
inline constexpr char16_t kMember[] = u"1000001";
inline constexpr char16_t kNotedBook[] = u"100000005";
inline constexpr char16_t kBook[] = u"100000001";
inline constexpr char16_t kSplit[] = u"01";
inline constexpr char16_t kType[] = u"A";

// One note as the store keeps it: the list reply's attributes.
using StoreNote = nlohmann::json;

ShelvaneReadInfo makeNote(int32_t type, int32_t start, int32_t end, std::u16string_view text,
                          std::u16string_view memo = u"", int32_t color = 0);

// Waits until `done` holds (the worker runs on its own thread); false when
// it still does not after a long while.
bool eventually(const std::function<bool()>& done);

// The store simulator over the build's fixture library, with the store
// host setting and the certificate to trust pointed at it.  Made inside a
// temporary HOME, whose registry holds the setting.
class SimulatedStore {
 public:
  SimulatedStore();
  ~SimulatedStore();
  SimulatedStore(const SimulatedStore&) = delete;
  SimulatedStore& operator=(const SimulatedStore&) = delete;

  lumeno::testing::StoreSimulatorProcess process;
};

class SyncTest : public ::testing::Test {
 protected:
  SyncTest();
  ~SyncTest() override;

  // A module object under the fixture member; released by the fixture.
  Shelvane_Tag* open();
  void release(Shelvane_Tag*& table);

  // The store's notes of the member's book file.
  std::vector<StoreNote> storeNotes(std::u16string_view bookNum);
  // Request-log lines of a route, and those answered without a fault.
  std::vector<nlohmann::json> requests(std::string_view route) const;
  size_t answeredRequests(std::string_view route) const;

  // Every row of the book file, those marked deleted included.
  DTOListPtr<ReadInfoDTO> rows(std::u16string_view bookNum);
  // Whether every row of the book file is the store's and up to date.
  bool allUploaded(std::u16string_view bookNum, size_t expectedRows);

  lumeno::testing::TemporaryHome home;
  SimulatedStore simulated;
  lumeno::testing::StoreSimulatorProcess& store = simulated.process;
  FW::RefPtr<Shelvane> library;

 private:
  std::vector<Shelvane_Tag*> opened_;
};

}  // namespace shelvane_tests
