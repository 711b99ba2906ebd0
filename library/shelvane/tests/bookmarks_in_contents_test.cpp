// The bookmarks of a book's shown content files through the table: the
// list holds the live bookmarks stored in the named files and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "db/vantiro_registry.h"
#include "shelvane/shelvane.h"
#include "testing/scratch.h"

namespace {

// Stores five notes in one book and a sixth in another, then compares the positions listed for
// several sets of content files. Each note has a position of its own, so a mismatch shows which
// note was wrongly listed or left out.
constexpr char16_t kBook[] = u"123456789";
constexpr char16_t kSplit[] = u"001";
constexpr char16_t kType[] = u"A";

// The copy writes no terminator and checks no length: the name must be shorter than the field,
// whose zeroed rest then ends it.
ShelvaneReadInfo Note(int32_t kind, std::u16string_view content, int32_t position) {
  ShelvaneReadInfo note{};
  note.info_type = kind;
  std::copy(content.begin(), content.end(), note.content);
  note.mark_position = position;
  note.mark_position_end = kind == 1 ? 0 : position + 5;
  return note;
}

TEST(BookmarksInContents, TheListHoldsTheBookmarksStoredInTheNamedContentFiles) {
  lumeno::testing::TemporaryHome home;
  VantiroRegistry::create()->setUserInfoSync(false);
  Shelvane_Tag* table = Shelvane_new();
  ASSERT_NE(table, nullptr);
  for (const ShelvaneReadInfo& note : {Note(1, u"a.xhtml", 10), Note(1, u"b.xhtml", 20), Note(2, u"a.xhtml", 30),
                                       Note(1, u"it's.xhtml", 40), Note(1, u"a.xhtml", 50)})
    ASSERT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &note), 1);
  // Shares its content file name with notes of the first book, so 60 would turn up in the first
  // two cases if the book were ignored.
  ShelvaneReadInfo elsewhere = Note(1, u"a.xhtml", 60);
  ASSERT_EQ(table->addReadInfo(table, u"987654321", kSplit, kType, &elsewhere), 1);

  // The second case names b before a yet expects 10, 20, 50: the list runs by position, not by the
  // order of the names. The third has an apostrophe in the name.
  const struct {
    std::vector<ShelvaneText> contents;
    std::vector<int32_t> positions;
  } cases[] = {
      {{u"a.xhtml"}, {10, 50}},
      {{u"b.xhtml", u"a.xhtml"}, {10, 20, 50}},
      {{u"it's.xhtml"}, {40}},
      {{u"c.xhtml"}, {}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.positions));
    void* list = table->listBookmarksIn(table, kBook, kSplit, kType, c.contents.data(), int32_t(c.contents.size()));
    std::vector<int32_t> positions;
    if (list && table->beginList(table, list) > 0) {
      // A record is filled even by the call that returns 0, so it is kept before the loop ends:
      // for 10 and 50, the second call gives 50 and 0. An empty list must therefore not get here.
      for (int more = 1; more;) {
        ShelvaneReadInfo record{};
        more = table->nextListItem(table, list, &record);
        EXPECT_EQ(record.info_type, 1);
        positions.push_back(record.mark_position);
      }
    }
    EXPECT_EQ(positions, c.positions);
  }
  EXPECT_EQ(table->listBookmarksIn(table, kBook, kSplit, kType, nullptr, 1), nullptr);
  EXPECT_EQ(table->listBookmarksIn(nullptr, kBook, kSplit, kType, nullptr, 0), nullptr);
  table->release(table);
}

}  // namespace
