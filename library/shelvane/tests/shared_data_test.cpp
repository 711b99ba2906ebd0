// Module objects alive at once share the library and settings they were
// made over; what they share must still look as a data object of its own
// would: settings read as they are when an object is made, and a library
// damaged after the last object went found by the next one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db/library_files.h"
#include "db/vantiro_registry.h"
#include "platform/paths.h"
#include "shelvane/shelvane.h"
#include "testing/scratch.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kBook[] = u"123456789";
constexpr char16_t kSplit[] = u"001";
constexpr char16_t kType[] = u"A";

struct Table {
  Table() : table(Shelvane_new()) {}
  ~Table() {
    if (table) table->release(table);
  }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  Shelvane_Tag* operator->() const { return table; }
  Shelvane_Tag* table;
};

int addBookmark(const Table& table) {
  ShelvaneReadInfo bookmark{};
  bookmark.info_type = 1;
  bookmark.mark_position = 10;
  return table->addReadInfo(table.table, kBook, kSplit, kType, &bookmark);
}

TEST(SharedLibrary, AnObjectMadeBesideALiveOneReadsTheSettingsAsTheyAreNow) {
  lumeno::testing::TemporaryHome home;
  VantiroRegistry::create()->setUserInfoSync(false);
  Table first;
  ASSERT_NE(first.table, nullptr);
  EXPECT_EQ(first->isUserInfoSync(first.table), 0);
  // The shelf switches synchronisation on while the reader keeps a book open.
  VantiroRegistry::create()->setUserInfoSync(true);
  Table second;
  ASSERT_NE(second.table, nullptr);
  EXPECT_EQ(second->isUserInfoSync(second.table), 1);
}

TEST(SharedLibrary, ALibraryDamagedAfterTheLastObjectWentIsFoundByTheNext) {
  lumeno::testing::TemporaryHome home;
  VantiroRegistry::create()->setUserInfoSync(false);
  const fs::path notes = lumeno::toNativePath(library_files::libraryFile(library_files::kReadInfoFile));
  {
    Table first;
    ASSERT_NE(first.table, nullptr);
    ASSERT_EQ(addBookmark(first), 1);
  }
  const std::string garbage(lumeno::testing::readFile(notes).size(), 'g');
  lumeno::testing::writeFile(notes, garbage);

  Table next;
  ASSERT_NE(next.table, nullptr);
  // Kept aside under another name, and a new file made in its place.
  int keptAside = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(notes.parent_path()))
    if (entry.path() != notes && lumeno::testing::readFile(entry.path()) == garbage) ++keptAside;
  EXPECT_EQ(keptAside, 1);
  EXPECT_EQ(addBookmark(next), 1);
}

}  // namespace
