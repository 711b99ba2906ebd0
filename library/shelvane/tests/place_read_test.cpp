// The book's place read through the table while another program (a real
// sqlite3 process) may hold the notes file: readLastPosition tells a place
// found, a book without one and a file that could not be read apart, where
// getLastPosition answers 0 for the last two alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "local_library.h"
#include "shelvane/shelvane.h"
#include "testing/held_sqlite_file.h"

namespace {

using lumeno::testing::HeldSqliteFile;

constexpr char16_t kSplit[] = u"001";
constexpr char16_t kType[] = u"A";

using PlaceRead = shelvane_tests::LocalLibrary;

TEST_F(PlaceRead, APlaceFoundNoneStoredAndAFileThatCannotBeReadAreThreeAnswers) {
  constexpr char16_t kPlaced[] = u"123456789";
  constexpr char16_t kUnplaced[] = u"987654321";
  ShelvaneReadInfo stored{};
  stored.mark_time = 1700000000;
  constexpr std::u16string_view kChapter = u"OEBPS/ch01.xhtml";
  std::copy(kChapter.begin(), kChapter.end(), stored.content);
  stored.mark_position = 4096;
  ASSERT_EQ(table->saveLastPosition(table, kPlaced, kSplit, kType, &stored), 1);

  struct Case {
    const char* name;
    const char16_t* book;
    bool held;
    int answer;
    int oldAnswer;  // getLastPosition's
  };
  const Case cases[] = {
      {"a stored place", kPlaced, false, SHELVANE_PLACE_FOUND, 1},
      {"no place stored", kUnplaced, false, SHELVANE_PLACE_NONE, 0},
      {"a stored place, the file held", kPlaced, true, SHELVANE_PLACE_UNREADABLE, 0},
      {"no place stored, the file held", kUnplaced, true, SHELVANE_PLACE_UNREADABLE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<HeldSqliteFile> holder;
    if (c.held) {
      holder.emplace(shelvane_tests::notesFile(), HeldSqliteFile::Hold::Exclusive);
      ASSERT_TRUE(holder->held());
    }
    ShelvaneReadInfo read{};
    EXPECT_EQ(table->readLastPosition(table, c.book, kSplit, kType, &read), c.answer);
    if (c.answer == SHELVANE_PLACE_FOUND) {
      EXPECT_EQ(read.mark_position, 4096);
    }
    ShelvaneReadInfo old{};
    EXPECT_EQ(table->getLastPosition(table, c.book, kSplit, kType, &old), c.oldAnswer);
  }
}

}  // namespace
