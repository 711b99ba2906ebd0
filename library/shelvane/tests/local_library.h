// What the tests of the library on its own share: its notes file and the
// file of changes kept for it, and a fixture with a fresh library in a
// temporary HOME, synchronisation off, and the module table over it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "db/library_files.h"
#include "db/vantiro_registry.h"
#include "platform/paths.h"
#include "shelvane/shelvane.h"
#include "testing/scratch.h"

namespace shelvane_tests {

inline std::filesystem::path notesFile() {
  return lumeno::toNativePath(library_files::libraryFile(library_files::kReadInfoFile));
}

inline std::filesystem::path keptChangesFile() {
  return lumeno::toNativePath(library_files::libraryFile(library_files::kWaitingNotesFile));
}

class LocalLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    VantiroRegistry::create()->setUserInfoSync(false);  // the library alone is looked at
    table = Shelvane_new();
    ASSERT_NE(table, nullptr);
  }
  void TearDown() override { table->release(table); }

  lumeno::testing::TemporaryHome home;
  Shelvane_Tag* table = nullptr;
};

}  // namespace shelvane_tests
