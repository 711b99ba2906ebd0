/*
 * Checks the flat note list of the data-access object against a real database file. Notes are
 * written as records, then read back both as flat lists and as record lists, which must agree row
 * by row and field by field. A bookmark query limited to given content files is checked by the ids
 * it returns. The two schema tests work on the file itself: one drops the content index before
 * opening it again, the other opens the file while it is held for writing, so that a later
 * operation has to make the schema.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "db/readinfo.h"
#include "db_test_support.h"
#include "db_testing/busy_sleeps.h"
#include "testing/held_sqlite_file.h"
#include "testing/state_wait.h"

namespace {

// The quote would end a string pasted into SQL, and the wildcards would match more than themselves
// under a like comparison.
constexpr char16_t kBook[] = u"O'Neil%_1";
constexpr char16_t kSplit[] = u"00'";
constexpr char16_t kType[] = u"%";

class NoteListTest : public ::testing::Test {
 protected:
  // The fill function runs before the insert, so what it sets reaches the row. The same record
  // comes back, now carrying the id of its row.
  FW::RefPtr<ReadInfoDTO> stored(
      int32_t infoType, std::u16string content, std::u16string_view book = kBook,
      void (*fill)(ReadInfoDTO&) = [](ReadInfoDTO&) {}) {
    auto record = ReadInfoDTO::create();
    record->setBookNum(std::u16string(book));
    record->setSplitNum(kSplit);
    record->setFileType(kType);
    record->setInfoType(infoType);
    record->setContent(std::move(content));
    fill(*record);
    EXPECT_TRUE(dao->insertReadInfo(record.get(), library_files::ChangeOrder::now()));
    return record;
  }
  // The row is flagged, not removed, so it stays in the file and the queries have to leave it out.
  void markDeleted(FW::RefPtr<ReadInfoDTO> record) {
    record->setDeletedYn(u"Y");
    ASSERT_TRUE(dao->markDeleted(record.get(), library_files::ChangeOrder::now()));
  }

  lumeno::testing::ScratchFolder scratch;
  // Members are initialised in the order they are declared: the path needs the folder, and the
  // data-access object needs the path. Keep this order when adding a member.
  std::u16string path = dbtest::databasePath(scratch, u"readinfo.db");
  FW::RefPtr<ReadInfoDAO> dao = ReadInfoDAO::create(path);
};

std::vector<int32_t> ids(const NoteList& notes) {
  std::vector<int32_t> result;
  for (std::size_t i = 0; i < notes.size(); ++i) result.push_back(notes[i].id);
  return result;
}

// Every field of the flat list against the record the row query reads.
void ExpectSameRows(const NoteList& notes, const DTOListPtr<ReadInfoDTO>& records) {
  // A record query without rows answers null, so this check and the size check must stop the
  // function before a row is read.
  ASSERT_TRUE(records);
  ASSERT_EQ(notes.size(), records->size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const NoteFields note = notes[i];
    const ReadInfoDTO& record = *(*records)[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(note.id, record.getId());
    EXPECT_EQ(note.infoType, record.getInfoType());
    EXPECT_EQ(note.markTime, record.getMarkTime());
    EXPECT_EQ(note.content, record.getContent());
    EXPECT_EQ(note.markPosition, record.getMarkPosition());
    EXPECT_EQ(note.markPositionEnd, record.getMarkPositionEnd());
    EXPECT_EQ(note.markProgress, record.getMarkProgress());
    EXPECT_EQ(note.markString, record.getMarkString());
    EXPECT_EQ(note.color, record.getColor());
    EXPECT_EQ(note.memo, record.getMemo());
  }
}

TEST_F(NoteListTest, HoldsTheRowsAndFieldsOfTheRecordQueries) {
  stored(ReadInfoDTO::kMemo, u"it's \"본문\" 100%.xhtml", kBook, [](ReadInfoDTO& memo) {
    memo.setMarkTime(1700000000123);
    memo.setMarkPosition(120);
    memo.setMarkPositionEnd(180);
    memo.setMarkProgress(u"45.5");
    memo.setMarkString(u"밑줄 친 문장");
    memo.setColor(0x00FFAA33);
    memo.setMemo(u"메모's text");
  });
  stored(ReadInfoDTO::kBookmark, u"b.xhtml");
  stored(ReadInfoDTO::kPosition, u"a.xhtml");
  stored(ReadInfoDTO::kHighlight, u"");
  stored(ReadInfoDTO::kBookmark, u"a.xhtml");
  // A deleted note and a note of a neighbouring book share everything else with the rows that are
  // listed.
  markDeleted(stored(ReadInfoDTO::kBookmark, u"a.xhtml"));
  stored(ReadInfoDTO::kBookmark, u"a.xhtml", u"O'Neil%_2");

  ExpectSameRows(dao->selectNoteListByBookFile(kBook, kSplit, kType), dao->selectByBookFile(kBook, kSplit, kType));
  ExpectSameRows(dao->selectBookmarkNoteListByBookFile(kBook, kSplit, kType),
                 dao->selectBookmarkListByBookFile(kBook, kSplit, kType));
  // Compared with like, this key would match the stored book. The flat list answers an empty list
  // where the record query answers null.
  EXPECT_TRUE(dao->selectNoteListByBookFile(u"O'Neil%", kSplit, kType).empty());
}

TEST_F(NoteListTest, BookmarksInContentsAreTheLiveBookmarksStoredInThoseFiles) {
  const int32_t a1 = stored(ReadInfoDTO::kBookmark, u"a.xhtml")->getId();
  const int32_t b1 = stored(ReadInfoDTO::kBookmark, u"b.xhtml")->getId();
  const int32_t quoted = stored(ReadInfoDTO::kBookmark, u"it's %.xhtml")->getId();
  const int32_t a2 = stored(ReadInfoDTO::kBookmark, u"a.xhtml")->getId();
  // These four carry a content file that is asked for below, yet differ in type, deletion or book,
  // so none may appear.
  stored(ReadInfoDTO::kHighlight, u"a.xhtml");
  stored(ReadInfoDTO::kPosition, u"a.xhtml");
  markDeleted(stored(ReadInfoDTO::kBookmark, u"a.xhtml"));
  stored(ReadInfoDTO::kBookmark, u"a.xhtml", u"O'Neil%_2");

  using Ids = std::vector<int32_t>;
  // Ids are expected in the order of insertion, not of the contents asked: b.xhtml then a.xhtml
  // gives a1, b1, a2. No contents find nothing, and a lone % matches only a file of that name.
  const struct {
    std::vector<std::u16string_view> contents;
    Ids expected;
  } cases[] = {
      {{}, {}},     {{u"a.xhtml"}, {a1, a2}}, {{u"b.xhtml", u"a.xhtml"}, {a1, b1, a2}}, {{u"it's %.xhtml"}, {quoted}},
      {{u"%"}, {}}, {{u"c.xhtml"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.expected));
    EXPECT_EQ(ids(dao->selectBookmarkNoteListInContents(kBook, kSplit, kType, c.contents)), c.expected);
  }
}

TEST(NoteListSchema, AFileWithoutTheContentIndexGainsItAndKeepsItsRowsAndVersion) {
  lumeno::testing::ScratchFolder scratch;
  const std::u16string path = dbtest::databasePath(scratch, u"readinfo.db");
  // The first opening makes the whole schema, index included; the returned object is dropped at
  // once.
  ReadInfoDAO::create(path);
  {
    dbtest::Inspect file(path);
    // The file now lacks the index but still has the current version number, so the version alone
    // cannot tell the next opening that something is missing.
    ASSERT_TRUE(file.db->execSQL(u"drop index ix_readinfo3"));
    ASSERT_TRUE(file.db->execSQL(
        u"insert into readinfo (download_id, book_num, split_num, file_type, info_type, content) values "
        u"(3, 'B1', '001', '0', 1, 'a.xhtml')"));
  }
  auto dao = ReadInfoDAO::create(path);
  const std::u16string_view contents[] = {u"a.xhtml"};
  EXPECT_EQ(dao->selectBookmarkNoteListInContents(u"B1", u"001", u"0", contents).size(), 1u);
  dbtest::Inspect file(path);
  EXPECT_EQ(file.number(u"select count(*) from sqlite_master where name = 'ix_readinfo3'"), 1);
  EXPECT_EQ(file.number(u"select version from help_metatable"), ReadInfoDAO::kVersion);
  // The shown pages' bookmarks are found through the index, not by reading
  // every bookmark of the book.
  std::u16string plan;
  SQLiteResultSet* steps = file.db->rawQuery(
      u"explain query plan select id from readinfo where book_num = 'B1' and split_num = '001' and file_type = '0' "
      u"and deleted_yn = 'N' and info_type = 1 and content in ('a.xhtml')");
  // Column 3, counted from zero, is the text of a plan step, which names the index when one is
  // used.
  for (bool more = steps->moveToFirst(); more; more = steps->moveToNext()) plan += steps->getString(3);
  steps->close();
  EXPECT_NE(plan.find(u"ix_readinfo3"), std::u16string::npos) << lumeno::utf16ToUtf8(plan);
}

// A notes file another program holds for writing when it is opened: the
// opening waits its moment for the schema, and an operation right after it
// (the reads the hold allows succeed meanwhile) does not wait for the same
// hold again.  Once the file frees, an operation makes the schema, the
// content index with it, not only at a later opening.
TEST(NoteListSchema, AFileHeldAtItsOpeningIsWaitedForOnceAndGainsTheContentIndexWithItsSchema) {
  lumeno::testing::ScratchFolder scratch;
  const std::u16string path = dbtest::databasePath(scratch, u"readinfo.db");
  // Created before the opening, so that its count covers the opening and the read after it
  // together.
  const dbtest::BusySleeps sleeps;
  FW::RefPtr<ReadInfoDAO> dao;
  {
    // An immediate hold keeps other writers out but lets readers in. The file is freed when the
    // holder goes out of scope at the closing brace.
    lumeno::testing::HeldSqliteFile holder(lumeno::toNativePath(path),
                                           lumeno::testing::HeldSqliteFile::Hold::Immediate);
    ASSERT_TRUE(holder.held()) << "is sqlite3 installed?";
    const BusyWait moment(BusyWait::kWindowWaitMs);
    dao = ReadInfoDAO::create(path);
    ASSERT_FALSE(dao->isSchemaReady());
    // The list reports that the stored notes could not be read, which is different from a book
    // without notes.
    EXPECT_TRUE(dao->selectNoteListByBookFile(u"B1", u"001", u"0").storedUnread());
    EXPECT_LE(sleeps.sleptOn(std::this_thread::get_id()), sleeps.allowedForAWindowThread());
  }
  // Each poll is itself an operation on the file, so it is these reads, and not a new opening,
  // that get the schema made.
  EXPECT_TRUE(
      lumeno::testing::waitForState([&] { return !dao->selectNoteListByBookFile(u"B1", u"001", u"0").storedUnread(); },
                                    [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }));
  EXPECT_TRUE(dao->isSchemaReady());
  dbtest::Inspect file(path);
  EXPECT_EQ(file.number(u"select count(*) from sqlite_master where name = 'ix_readinfo3'"), 1);
}

}  // namespace
