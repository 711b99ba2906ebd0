// The lists while another program (a real sqlite3 process) holds the notes
// file for writing, readers still reading: each note shows as it will once
// the changes kept meanwhile are written, a change naming the notes it
// changes as the library's writes do (every bookmark at its place or in
// its range, in its content file or, without one, in any; the one
// highlight the person chose), stored notes changed by every waiting
// change, a waiting add only by the changes made after it; and the notes
// file once they are written holds what the lists showed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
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

// Two notes in the range of one change, as another device's notes (the
// store's merge) or an older program stored them.  The page's bookmark
// button names both bookmarks of its page; a delete, colour or memo of a
// highlight names only the one the person chose: by its id, else the one
// of exactly its range, else the first it overlaps.  Made at once, or
// under a hold (waiting in the list, then written), the list, the file and
// the next list agree, and the other note stays as it was.
TEST_F(WaitingChangesList, AChangeNamesThePagesBookmarksButOnlyTheChosenHighlight) {
  enum class Change { Delete, Colour, Memo };
  enum Chosen { kNoId, kFirstsId, kSecondsId };
  struct Case {
    int32_t type, first, second;  // the two stored notes' starts (highlights run 20 on)
    ShelvaneReadInfo named;       // what the change names
    Chosen id;                    // the id it carries
    Change change;
    std::vector<Shown> expected;
  } const cases[] = {
      {1, 100, 150, note(1, 100, 200), kNoId, Change::Delete, {}},
      // A range overlapping both, no id: the first row.
      {2, 500, 510, note(2, 505, 515), kNoId, Change::Delete, {{2, 510, 0, u""}}},
      {2, 500, 510, note(2, 505, 515), kNoId, Change::Colour, {{2, 500, 6, u""}, {2, 510, 0, u""}}},
      {2, 500, 510, note(2, 505, 515), kNoId, Change::Memo, {{2, 500, 0, u"하나만"}, {2, 510, 0, u""}}},
      // Exactly the second's range: the second, though it overlaps the first.
      {2, 500, 510, note(2, 510, 530), kNoId, Change::Delete, {{2, 500, 0, u""}}},
      {2, 500, 510, note(2, 510, 530), kNoId, Change::Colour, {{2, 500, 0, u""}, {2, 510, 6, u""}}},
      {2, 500, 510, note(2, 510, 530), kNoId, Change::Memo, {{2, 500, 0, u""}, {2, 510, 0, u"하나만"}}},
      // The second's id over a range that is the first's: the id decides.
      {2, 500, 510, note(2, 500, 520), kSecondsId, Change::Delete, {{2, 500, 0, u""}}},
      {2, 500, 510, note(2, 500, 520), kSecondsId, Change::Colour, {{2, 500, 0, u""}, {2, 510, 6, u""}}},
      {2, 500, 510, note(2, 505, 515), kFirstsId, Change::Memo, {{2, 500, 0, u"하나만"}, {2, 510, 0, u""}}},
  };
  int bookNumber = 0;
  for (const Case& c : cases) {
    for (const bool held : {false, true}) {
      const std::u16string book = u"42345" + lumeno::utf8ToUtf16(std::to_string(1000 + ++bookNumber));
      SCOPED_TRACE(testing::Message() << lumeno::utf16ToUtf8(book) << (held ? " under a hold" : " made at once"));
      int32_t ids[2] = {};
      {
        auto file = SQLiteDatabase::create(library_files::libraryFile(library_files::kReadInfoFile));
        ASSERT_TRUE(file->open());
        for (int which = 0; which < 2; ++which) {
          const int32_t start = which == 0 ? c.first : c.second;
          SQLiteStatement* insert = file->compileStatement(
              u"insert into readinfo (download_id, book_num, split_num, file_type, info_type, mark_time, content, "
              u"mark_position, mark_position_end, color) values (0, ?, ?, ?, ?, 1700000000, ?, ?, ?, 0)");
          insert->bindString(1, book);
          insert->bindString(2, kSplit);
          insert->bindString(3, kType);
          insert->bindLong(4, c.type);
          insert->bindString(5, kChapter);
          insert->bindLong(6, start);
          insert->bindLong(7, c.type == 1 ? 0 : start + 20);
          ids[which] = int32_t(insert->executeInsert());
          ASSERT_GT(ids[which], 0);
        }
        file->close();
      }
      ShelvaneReadInfo named = c.named;
      named.id = c.id == kNoId ? 0 : ids[c.id == kFirstsId ? 0 : 1];
      std::optional<HeldSqliteFile> holder;
      if (held) {
        holder.emplace(notesFile(), HeldSqliteFile::Hold::Immediate);
        ASSERT_TRUE(holder->held());
      }
      switch (c.change) {
        case Change::Delete:
          table->deleteReadInfo(table, book.c_str(), kSplit, kType, &named);
          ASSERT_EQ(table->lastWriteFailure(table), SHELVANE_WRITE_DONE);
          break;
        case Change::Colour:
          named.color = 6;
          ASSERT_EQ(table->updateColor(table, book.c_str(), kSplit, kType, &named), 1);
          break;
        case Change::Memo:
          setText(named.memo, u"하나만");
          ASSERT_EQ(table->updateMemo(table, book.c_str(), kSplit, kType, &named), 1);
          break;
      }
      ASSERT_EQ(std::filesystem::exists(keptChangesFile()), held) << "kept only under the hold";
      if (held) {
        EXPECT_EQ(Listed(book.c_str()), c.expected) << "the list while the change waits";
        holder.reset();
        ASSERT_TRUE(waitForState([] { return !std::filesystem::exists(keptChangesFile()); }, pause20ms));
      }
      EXPECT_EQ(Stored(book.c_str()), c.expected) << "the file";
      EXPECT_EQ(Listed(book.c_str()), c.expected) << "the list after";
    }
  }
}

// A change that carries the id of its note names that note only: once it
// is gone (the same delete written twice, or another device took it away),
// the note its range overlaps stays.
TEST_F(WaitingChangesList, AChangeWhoseNoteIsGoneLeavesTheOverlappingNoteAlone) {
  Add(note(2, 500, 520));
  void* list = table->listReadInfo(table, kBook, kSplit, kType);
  ASSERT_TRUE(list && table->beginList(table, list) == 1);
  ShelvaneReadInfo first{};
  table->getListItem(table, list, &first);
  ASSERT_GT(first.id, 0);
  {
    // The second comes in overlapping it, past the reader's refusal.
    auto file = SQLiteDatabase::create(library_files::libraryFile(library_files::kReadInfoFile));
    ASSERT_TRUE(file->open());
    SQLiteStatement* insert = file->compileStatement(
        u"insert into readinfo (download_id, book_num, split_num, file_type, info_type, mark_time, content, "
        u"mark_position, mark_position_end, color) values (0, ?, ?, ?, 2, 1700000000, ?, 510, 530, 0)");
    insert->bindString(1, kBook);
    insert->bindString(2, kSplit);
    insert->bindString(3, kType);
    insert->bindString(4, kChapter);
    ASSERT_GT(insert->executeInsert(), 0);
    file->close();
  }
  Delete(first);
  const std::vector<Shown> second = {{2, 510, 0, u""}};
  EXPECT_EQ(Stored(kBook), second);
  Delete(first);
  EXPECT_EQ(table->updateMemo(table, kBook, kSplit, kType, &first), 0) << "nothing to change";
  {
    HeldSqliteFile holder(notesFile(), HeldSqliteFile::Hold::Immediate);
    ASSERT_TRUE(holder.held());
    Delete(first);
    EXPECT_EQ(Listed(), second) << "the list while the delete waits";
  }
  ASSERT_TRUE(waitForState([] { return !std::filesystem::exists(keptChangesFile()); }, pause20ms));
  EXPECT_EQ(Stored(kBook), second);
}

}  // namespace
