// The lists while another program (a real sqlite3 process) holds the notes
// file for writing, readers still reading: each note shows as it will once
// the changes kept meanwhile are written, a change naming the notes it
// changes as the library's look-ups do (a bookmark at its place or in its
// range, in its content file or, without one, in any; a highlight that
// overlaps), stored notes changed by every waiting change, a waiting add
// only by the changes made after it; and the notes file once they are
// written holds what the lists showed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "local_library.h"
#include "platform/text.h"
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
  std::vector<Shown> Listed(const char16_t* book = kBook) {
    std::vector<Shown> listed;
    void* list = table->listReadInfo(table, book, kSplit, kType);
    if (!list || table->beginList(table, list) == 0) return listed;
    for (int more = 1; more;) {
      ShelvaneReadInfo row{};
      more = table->nextListItem(table, list, &row);
      listed.emplace_back(row.info_type, row.mark_position, row.color, std::u16string(row.memo));
    }
    std::sort(listed.begin(), listed.end());
    return listed;
  }
  // The book's live notes as the notes file holds them, read past the
  // library module.
  static std::vector<Shown> Stored(const char16_t* book) {
    std::vector<Shown> stored;
    auto file = SQLiteDatabase::create(library_files::libraryFile(library_files::kReadInfoFile));
    if (!file->open()) return stored;
    SQLiteStatement* query = file->compileStatement(
        u"select info_type, mark_position, color, ifnull(memo, '') from readinfo where book_num = ? and "
        u"deleted_yn = 'N'");
    query->bindString(1, book);
    SQLiteResultSet& rows = *query->query();
    for (bool more = rows.moveToFirst(); more; more = rows.moveToNext())
      stored.emplace_back(rows.getInt(0), rows.getInt(1), rows.getInt(2), std::u16string(rows.getText(3)));
    rows.close();
    file->close();
    std::sort(stored.begin(), stored.end());
    return stored;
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

// Two notes in the range one change names (two bookmarks of one page,
// two highlights overlapping a third's range, as another device or an
// older program stored them): the change made under a hold names both in
// the list while it waits and in the file once written, so the list, the
// file and the next list agree.
TEST_F(WaitingChangesList, AChangeNamingTwoNotesChangesBothInTheListAndTheFile) {
  enum class Change { Delete, Colour, Memo };
  struct Case {
    const char16_t* book;
    int32_t type, first, second;  // the two stored notes' starts (highlights run 20 on)
    ShelvaneReadInfo named;       // what the change names
    Change change;
    std::vector<Shown> expected;
  } cases[] = {
      {u"423456781", 1, 100, 150, note(1, 100, 200), Change::Delete, {}},
      {u"423456782", 2, 500, 510, note(2, 505, 515), Change::Delete, {}},
      {u"423456783", 2, 500, 510, note(2, 505, 515), Change::Colour, {{2, 500, 6, u""}, {2, 510, 6, u""}}},
      {u"423456784", 2, 500, 510, note(2, 505, 515), Change::Memo, {{2, 500, 0, u"둘 다"}, {2, 510, 0, u"둘 다"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << lumeno::utf16ToUtf8(c.book));
    {
      auto file = SQLiteDatabase::create(library_files::libraryFile(library_files::kReadInfoFile));
      ASSERT_TRUE(file->open());
      for (const int32_t start : {c.first, c.second}) {
        SQLiteStatement* insert = file->compileStatement(
            u"insert into readinfo (download_id, book_num, split_num, file_type, info_type, mark_time, content, "
            u"mark_position, mark_position_end, color) values (0, ?, ?, ?, ?, 1700000000, ?, ?, ?, 0)");
        insert->bindString(1, c.book);
        insert->bindString(2, kSplit);
        insert->bindString(3, kType);
        insert->bindLong(4, c.type);
        insert->bindString(5, kChapter);
        insert->bindLong(6, start);
        insert->bindLong(7, c.type == 1 ? 0 : start + 20);
        ASSERT_GE(insert->executeInsert(), 0);
      }
      file->close();
    }
    {
      HeldSqliteFile holder(notesFile(), HeldSqliteFile::Hold::Immediate);
      ASSERT_TRUE(holder.held());
      ShelvaneReadInfo named = c.named;
      switch (c.change) {
        case Change::Delete:
          table->deleteReadInfo(table, c.book, kSplit, kType, &named);
          ASSERT_EQ(table->lastWriteFailure(table), SHELVANE_WRITE_DONE);
          break;
        case Change::Colour:
          named.color = 6;
          ASSERT_EQ(table->updateColor(table, c.book, kSplit, kType, &named), 1);
          break;
        case Change::Memo:
          setText(named.memo, u"둘 다");
          ASSERT_EQ(table->updateMemo(table, c.book, kSplit, kType, &named), 1);
          break;
      }
      ASSERT_TRUE(std::filesystem::exists(keptChangesFile())) << "the change was written, not kept";
      EXPECT_EQ(Listed(c.book), c.expected) << "the list while the change waits";
    }
    ASSERT_TRUE(waitForState([] { return !std::filesystem::exists(keptChangesFile()); }, pause20ms));
    EXPECT_EQ(Stored(c.book), c.expected) << "the file";
    EXPECT_EQ(Listed(c.book), c.expected) << "the list after";
  }
}

}  // namespace
