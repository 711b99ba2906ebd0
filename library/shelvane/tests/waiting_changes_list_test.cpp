// The lists while another program (a real sqlite3 process) holds the notes
// file for writing, readers still reading: each note shows as it will once
// the changes kept meanwhile are written, a change naming the notes it
// changes as the library's look-ups do (a bookmark at its place or in its
// range, in its content file or, without one, in any; a highlight that
// overlaps), stored notes changed by every waiting change, a waiting add
// only by the changes made after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "local_library.h"
#include "testing/held_sqlite_file.h"

namespace {

using lumeno::testing::HeldSqliteFile;
using lumeno::testing::waitForState;
using namespace shelvane_tests;

constexpr char16_t kBook[] = u"423456789";
constexpr char16_t kOtherChapter[] = u"OEBPS/ch02.xhtml";

using Shown = std::tuple<int32_t, int32_t, int32_t, std::u16string>;  // type, place, colour, memo

class WaitingChangesList : public LocalLibrary {
 protected:
  std::vector<Shown> Listed() {
    std::vector<Shown> listed;
    void* list = table->listReadInfo(table, kBook, kSplit, kType);
    if (!list || table->beginList(table, list) == 0) return listed;
    for (int more = 1; more;) {
      ShelvaneReadInfo row{};
      more = table->nextListItem(table, list, &row);
      listed.emplace_back(row.info_type, row.mark_position, row.color, std::u16string(row.memo));
    }
    std::sort(listed.begin(), listed.end());
    return listed;
  }
  void Add(ShelvaneReadInfo record) { ASSERT_EQ(table->addReadInfo(table, kBook, kSplit, kType, &record), 1); }
  void Delete(ShelvaneReadInfo record) {
    table->deleteReadInfo(table, kBook, kSplit, kType, &record);
    ASSERT_EQ(table->lastWriteFailure(table), SHELVANE_WRITE_DONE);
  }
  void Colour(ShelvaneReadInfo record, int32_t colour) {
    record.color = colour;
    ASSERT_EQ(table->updateColor(table, kBook, kSplit, kType, &record), 1);
  }
  void Memo(ShelvaneReadInfo record, std::u16string_view memo) {
    setText(record.memo, memo);
    ASSERT_EQ(table->updateMemo(table, kBook, kSplit, kType, &record), 1);
  }
};

TEST_F(WaitingChangesList, EachNoteShowsAsTheWaitingChangesWillLeaveIt) {
  ShelvaneReadInfo otherChapter = note(1, 300, 0);
  setText(otherChapter.content, kOtherChapter);
  Add(note(1, 100, 0));
  Add(otherChapter);
  Add(note(2, 500, 520));
  Add(note(2, 600, 700));

  HeldSqliteFile holder(notesFile(), HeldSqliteFile::Hold::Immediate);
  ASSERT_TRUE(holder.held());
  Add(note(1, 2048, 0));
  Delete(note(1, 2048, 0));          // added, then deleted
  Add(note(1, 2048, 0));             // and added again
  Colour(note(2, 505, 510), 4);      // inside a stored highlight
  Memo(note(2, 650, 800), u"겹침");  // overlapping a long one's end
  Delete(note(1, 90, 110));          // a range holding a stored bookmark
  ShelvaneReadInfo anyChapter = note(1, 300, 0);
  setText(anyChapter.content, u"");
  Delete(anyChapter);  // a bookmark at 300 in any content file
  Add(note(2, 900, 940, u"첫"));
  Memo(note(2, 900, 940), u"둘");  // on a waiting add
  Colour(note(2, 1000, 1010), 7);  // made before the add it would name
  Add(note(2, 1000, 1010));
  ASSERT_TRUE(std::filesystem::exists(keptChangesFile())) << "the changes were written, not kept";

  const std::vector<Shown> expected = {
      {1, 2048, 0, u""}, {2, 500, 4, u""}, {2, 600, 0, u"겹침"}, {2, 900, 0, u"둘"}, {2, 1000, 0, u""},
  };
  EXPECT_EQ(Listed(), expected);
  holder.release();
  // Written once the file frees, before the test's library goes.
  EXPECT_TRUE(waitForState([] { return !std::filesystem::exists(keptChangesFile()); }, pause20ms));
}

}  // namespace
