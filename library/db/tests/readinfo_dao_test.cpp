/*
 * Exercises the data-access object of the reading notes against a real SQLite file in a scratch
 * folder. Tests build records with note() and store them through the fixture; the insert writes
 * the new row's id and change order back into the record, which later steps use to find or compare
 * rows. Results are read through the object's own queries, or counted with plain SQL over a
 * separate connection. The batch tests install triggers that refuse one content value, to see that
 * a list is written whole or not at all.
 */
#include <gtest/gtest.h>

#include <vector>

#include "db/readinfo.h"
#include "db/schema.h"
#include "db/sqlite.h"
#include "db_test_support.h"

namespace {

// Book-file keys with the characters that used to break pasted SQL.
constexpr char16_t kBook[] = u"O'Neil%_1";
constexpr char16_t kSplit[] = u"00'";
// As a like pattern this would match every file type; as a key it must match only itself.
constexpr char16_t kType[] = u"%";

// Every note built here gets download id 7, so a test can select or clear its rows together by
// that id unless it sets another one.
FW::RefPtr<ReadInfoDTO> note(int32_t infoType, int32_t position = 0, int32_t end = 0, std::u16string content = u"") {
  auto record = ReadInfoDTO::create();
  record->setBookNum(kBook);
  record->setSplitNum(kSplit);
  record->setFileType(kType);
  record->setDownloadId(7);
  record->setInfoType(infoType);
  record->setMarkPosition(position);
  record->setMarkPositionEnd(end);
  record->setContent(std::move(content));
  return record;
}

// A query without rows answers a null list, which becomes an empty vector here so that tests can
// compare both cases alike.
std::vector<int32_t> ids(const DTOListPtr<ReadInfoDTO>& list) {
  std::vector<int32_t> result;
  if (list) {
    for (const auto& row : *list) result.push_back(row->getId());
  }
  return result;
}

class ReadInfoDAOTest : public ::testing::Test {
 protected:
  // Returns the same object it was given, because the insert has filled in its id and change
  // order.
  FW::RefPtr<ReadInfoDTO> stored(FW::RefPtr<ReadInfoDTO> record) {
    EXPECT_TRUE(dao->insertReadInfo(record.get(), library_files::ChangeOrder::now()));
    return record;
  }
  // Opens a connection of its own for each question, so the answer comes from what is stored in
  // the file and not from anything the data-access object holds. The SQL must answer a single
  // number.
  int32_t number(std::u16string_view sql) {
    auto db = SQLiteDatabase::create(path);
    db->open();
    const int32_t value = db->compileStatement(sql)->simpleQueryForLong();
    db->close();
    return value;
  }
  void exec(std::u16string_view sql) {
    auto db = SQLiteDatabase::create(path);
    db->open();
    EXPECT_TRUE(db->execSQL(sql));
    db->close();
  }
  // Makes the table refuse rows whose content is "refuse", to make batches fail half-way.
  void refuseContent() {
    // In SQLite, raise(abort) undoes only the statement that failed and leaves an open transaction
    // open. Rows written earlier in the batch therefore vanish only if the data-access object
    // rolls back itself, which is what the batch tests look for.
    exec(
        u"create trigger refuse_insert before insert on readinfo when new.content = 'refuse' begin select "
        u"raise(abort, 'refused'); end");
    // Looks at the new content, so a row stored with another text can still be refused when an
    // update gives it this one.
    exec(
        u"create trigger refuse_update before update on readinfo when new.content = 'refuse' begin select "
        u"raise(abort, 'refused'); end");
  }

  lumeno::testing::ScratchFolder scratch;
  // The path needs the folder and the data-access object needs the path, so these members must
  // stay in this order.
  std::u16string path = dbtest::databasePath(scratch, u"readinfo.db");
  FW::RefPtr<ReadInfoDAO> dao = ReadInfoDAO::create(path);
};

TEST_F(ReadInfoDAOTest, NewFileHasVersionThreeWithMemoAndChangeOrderColumnsAndIndexes) {
  EXPECT_TRUE(dao->isSchemaReady());
  EXPECT_EQ(number(u"select version from help_metatable"), 3);
  // Both columns are counted in one query, so 2 means that neither is missing.
  EXPECT_EQ(number(u"select count(*) from pragma_table_info('readinfo') where name in ('memo', 'change_order')"), 2);
  EXPECT_EQ(number(u"select count(*) from sqlite_master where name in ('ix_readinfo1', 'ix_readinfo2')"), 2);
}

// A file of an older program, version 1 (no memo) or 2 (no change
// order), gains what it lacks in the one schema transaction, keeps its rows
// (unordered, before any change stamped) and orders the changes made now.
TEST(ReadInfoSchema, OlderFilesGainTheMemoAndChangeOrderColumnsAndKeepTheirRows) {
  for (const int version : {1, 2}) {
    SCOPED_TRACE(version);
    lumeno::testing::ScratchFolder scratch;
    const auto path = dbtest::databasePath(scratch, u"readinfo.db");
    {
      auto db = SQLiteDatabase::create(path);
      ASSERT_TRUE(db->open());
      // The table is written out as version 1 had it, without memo and change_order. The version
      // table stays empty until the insert below.
      for (auto sql : {u"create table help_metatable (version int)",
                       u"create table readinfo (id integer primary key autoincrement,download_id integer not "
                       u"null,book_num varchar(9) not null,split_num varchar(3) not null,file_type varchar(1) not "
                       u"null,info_type char(1) not null,mark_time varchar(19),content varchar(256),mark_position "
                       u"integer,mark_progress varchar(6),mark_string nvarchar(100),mark_position_end integer,color "
                       u"integer,deleted_yn char(1) not null default 'N',uploaded_yn char(1) not null default "
                       u"'N',upload_id integer,old_type char(1))",
                       u"insert into readinfo (download_id, book_num, split_num, file_type, info_type, content) "
                       u"values (3, 'B1', '001', '0', 1, 'old note')"}) {
        ASSERT_TRUE(db->execSQL(sql));
      }
      // Builds the digit from the loop's number: for version 2 the statement ends in "values (2)".
      // This works for a single digit only.
      ASSERT_TRUE(db->execSQL(u"insert into help_metatable values (" + std::u16string(1, u'0' + version) + u")"));
      // Version 2 differs from version 1 by the memo column alone.
      if (version == 2) {
        ASSERT_TRUE(db->execSQL(u"alter table readinfo add column memo text"));
      }
      db->close();
    }
    // Starts at 0 because a row that was never stamped reads back with order 0. After the first
    // pass it holds the stamp made there, so the second pass also shows that opening the file
    // again left the row's order alone.
    int64_t lastOrder = 0;
    for (int start = 0; start < 2; ++start) {  // the second start finds version 3 and changes nothing
      auto dao = ReadInfoDAO::create(path);
      EXPECT_TRUE(dao->isSchemaReady());
      auto rows = dao->selectByBookFile(u"B1", u"001", u"0");
      ASSERT_TRUE(rows);
      ASSERT_EQ(rows->size(), 1u);
      EXPECT_EQ((*rows)[0]->getContent(), u"old note");
      EXPECT_EQ((*rows)[0]->getChangeOrder(), lastOrder) << "an older row is before every change stamped";
      EXPECT_TRUE(dao->updateMemo((*rows)[0]->getId(), u"now with a memo", library_files::ChangeOrder::now()));
      // Found by download id 3, which the hand-written insert gave the row, so the row is still
      // the old one and not a copy under new keys.
      auto changed = dao->selectByDownloadId(3)->front();
      EXPECT_EQ(changed->getMemo(), u"now with a memo");
      EXPECT_GT(changed->getChangeOrder(), lastOrder) << "a change made now is the latest";
      lastOrder = changed->getChangeOrder();
    }
    auto db = SQLiteDatabase::create(path);
    db->open();
    EXPECT_EQ(schema::storedVersion(*db), 3);
    db->close();
  }
}

// A change made now takes the next order; one kept while the file was
// held keeps its own, so a row written late from a kept change stands
// before a change made after it.
TEST_F(ReadInfoDAOTest, EveryWriteOfANoteStampsItsChangeOrder) {
  auto first = stored(note(ReadInfoDTO::kHighlight, 10, 20));
  auto second = stored(note(ReadInfoDTO::kHighlight, 30, 40));
  // The orders are compared on the records themselves, since the insert has written them back.
  EXPECT_GT(second->getChangeOrder(), first->getChangeOrder());
  EXPECT_TRUE(dao->updateColor(first->getId(), 5, library_files::ChangeOrder::now()));
  const int64_t colourOrder = dao->selectReadInfo(first->getId())->getChangeOrder();
  EXPECT_GT(colourOrder, second->getChangeOrder());
  // A kept order is written as it is, even below the one the row already has: the first row goes
  // back from colourOrder to the order of the second row, and the memo is still stored.
  EXPECT_TRUE(dao->updateMemo(first->getId(), u"kept",
                              library_files::ChangeOrder::kept(uint64_t(second->getChangeOrder()), true)));
  EXPECT_EQ(dao->selectReadInfo(first->getId())->getChangeOrder(), second->getChangeOrder());
  // Another program's writes count on the same file.
  auto other = ReadInfoDAO::create(path);
  // The second object on the same path plays the other program. Its order must still come after
  // colourOrder, the highest one given so far.
  EXPECT_TRUE(other->updateColor(second->getId(), 6, library_files::ChangeOrder::now()));
  EXPECT_GT(dao->selectReadInfo(second->getId())->getChangeOrder(), colourOrder);
}

TEST_F(ReadInfoDAOTest, RecordReadsBackAsStoredWithEmptyValuesAsNull) {
  // Every optional column gets a value, among them a time too large for 32 bits and text with
  // quotes, wildcards and Hangul, so a column that is cut, swapped or badly quoted shows up below.
  auto full = note(ReadInfoDTO::kMemo, 120, 180, u"it's \"quoted\" 100% _x_ 한글");
  full->setMarkTime(1700000000123);
  full->setMarkProgress(u"45.5");
  full->setMarkString(u"3/10");
  full->setColor(0x00FFAA33);
  full->setUploadedYn(u"Y");
  full->setUploadId(991);
  full->setOldType(2);
  full->setMemo(u"memo's text");
  stored(full);
  // Memos count as highlights in this query, which is why a record of type kMemo is found here.
  auto back = dao->selectHighlightsByBookFile(kBook, kSplit, kType);
  ASSERT_TRUE(back);
  // The reference points into the list, so back has to outlive it.
  const ReadInfoDTO& row = *back->front();
  EXPECT_EQ(row.getId(), full->getId());
  EXPECT_EQ(row.getDownloadId(), 7);
  EXPECT_EQ(row.getBookNum(), kBook);
  EXPECT_EQ(row.getSplitNum(), kSplit);
  EXPECT_EQ(row.getFileType(), kType);
  EXPECT_EQ(row.getInfoType(), ReadInfoDTO::kMemo);
  EXPECT_EQ(row.getMarkTime(), 1700000000123);
  EXPECT_EQ(row.getContent(), full->getContent());
  EXPECT_EQ(row.getMarkPosition(), 120);
  EXPECT_EQ(row.getMarkProgress(), u"45.5");
  EXPECT_EQ(row.getMarkString(), u"3/10");
  EXPECT_EQ(row.getMarkPositionEnd(), 180);
  EXPECT_EQ(row.getColor(), 0x00FFAA33);
  EXPECT_EQ(row.getDeletedYn(), u"N");
  EXPECT_EQ(row.getUploadedYn(), u"Y");
  EXPECT_EQ(row.getUploadId(), 991);
  EXPECT_EQ(row.getOldType(), 2);
  EXPECT_EQ(row.getMemo(), u"memo's text");

  // With only its keys, type and positions given, the bare row must have null in all the columns
  // named below. The full row has none of them null, so exactly one row is counted.
  auto bare = stored(note(ReadInfoDTO::kBookmark));
  EXPECT_EQ(number(u"select count(*) from readinfo where mark_time is null and content is null and mark_progress is "
                   u"null and mark_string is null and upload_id is null and old_type is null and memo is null"),
            1);
  // Position 0 with no end and no content asks for a bookmark at 0 in any content file. The full
  // row is a memo and cannot be taken for it.
  auto bareBack = dao->findMarkAt(*bare);
  ASSERT_TRUE(bareBack);
  // Null reads back as 0 or as an empty string, so a reader of the record cannot tell null from
  // those values.
  EXPECT_EQ(bareBack->getMarkTime(), 0);
  EXPECT_EQ(bareBack->getUploadId(), 0);
  EXPECT_EQ(bareBack->getContent(), u"");
}

TEST_F(ReadInfoDAOTest, SettersOfIdsAndPositionsKeepTheLowBits) {
  auto record = ReadInfoDTO::create();
  // The setters take 64-bit values and keep the low 32 bits without reporting a loss: 5 * 2^32 + 9
  // becomes 9, and 2^32 + 12 becomes 12.
  record->setId((int64_t{5} << 32) | 9);
  record->setMarkPosition((int64_t{1} << 32) | 12);
  EXPECT_EQ(record->getId(), 9);
  EXPECT_EQ(record->getMarkPosition(), 12);
  EXPECT_EQ(record->getDeletedYn(), u"N");
  EXPECT_EQ(record->getUploadedYn(), u"N");
}

TEST_F(ReadInfoDAOTest, ListsAreLiveRowsOrderedByTypeThenInsertion) {
  // The rows are stored out of type order, and the bookmark at 30 before the one at 20. A list
  // sorted by position, or by insertion alone, would therefore differ from the expected one.
  auto highlight = stored(note(ReadInfoDTO::kHighlight, 50, 60, u"h"));
  auto bookmark2 = stored(note(ReadInfoDTO::kBookmark, 30));
  auto position = stored(note(ReadInfoDTO::kPosition, 10));
  auto memo = stored(note(ReadInfoDTO::kMemo, 5, 8, u"m"));
  auto bookmark1 = stored(note(ReadInfoDTO::kBookmark, 20));
  auto gone = stored(note(ReadInfoDTO::kBookmark, 40));
  gone->setDeletedYn(u"Y");
  ASSERT_TRUE(dao->markDeleted(gone.get(), library_files::ChangeOrder::now()));
  // Differs from the other notes in the last character of its book number and in its download id,
  // so it must stay out of both the lists by book and the lists by download.
  auto otherBook = note(ReadInfoDTO::kBookmark, 1);
  otherBook->setBookNum(u"O'Neil%_2");
  otherBook->setDownloadId(8);
  stored(otherBook);

  using Ids = std::vector<int32_t>;
  const Ids all{position->getId(), bookmark2->getId(), bookmark1->getId(), highlight->getId(), memo->getId()};
  EXPECT_EQ(ids(dao->selectByBookFile(kBook, kSplit, kType)), all);
  EXPECT_EQ(ids(dao->selectByDownloadId(7)), all);
  EXPECT_EQ(ids(dao->selectBookmarkListByBookFile(kBook, kSplit, kType)),
            (Ids{bookmark2->getId(), bookmark1->getId()}));
  EXPECT_EQ(ids(dao->selectBookmarkListByDownloadId(7)), (Ids{bookmark2->getId(), bookmark1->getId()}));
  // Type 1 is the bookmark, so this has to agree with the bookmark queries above.
  EXPECT_EQ(ids(dao->selectByBookFileAndType(kBook, kSplit, kType, 1)), (Ids{bookmark2->getId(), bookmark1->getId()}));
  EXPECT_EQ(ids(dao->selectHighlightsByBookFile(kBook, kSplit, kType)), (Ids{highlight->getId(), memo->getId()}));
  EXPECT_EQ(ids(dao->selectHighlightsByDownloadId(7)), (Ids{highlight->getId(), memo->getId()}));
  EXPECT_EQ(dao->selectPositionByBookFile(kBook, kSplit, kType)->getId(), position->getId());
  EXPECT_EQ(dao->selectPositionByDownloadId(7)->getId(), position->getId());

  // Wildcards in the keys match only themselves.
  EXPECT_EQ(dao->selectByBookFile(u"O'Neil%", kSplit, kType), nullptr);
  // Under like, each underscore stands for any one character, so this key would match the stored
  // "O'Neil%_1".
  EXPECT_EQ(dao->selectByBookFile(u"O'Neil__1", kSplit, kType), nullptr);
  EXPECT_EQ(dao->selectByDownloadId(99), nullptr);
  // Download 8 has a bookmark but no reading position. A look-up for one row answers a null
  // pointer then, and not some other row of that download.
  EXPECT_TRUE(dao->selectPositionByDownloadId(8).isNull());
}

// The rows the store has still to hear of: not uploaded, or marked deleted
// (uploaded or not); an uploaded live row is not read.
TEST_F(ReadInfoDAOTest, UnsentRowsAreThoseNotUploadedOrMarkedDeleted) {
  const struct {
    const char16_t* uploaded;
    const char16_t* deleted;
    bool unsent;
  } cases[] = {{u"N", u"N", true}, {u"Y", u"N", false}, {u"Y", u"Y", true}, {u"N", u"Y", true}};
  std::vector<int32_t> expected;
  for (const auto& c : cases) {
    // All rows have the same type, so the list comes in the order of insertion, the same order in
    // which expected is filled.
    auto row = note(ReadInfoDTO::kHighlight);
    row->setUploadedYn(c.uploaded);
    row->setDeletedYn(c.deleted);
    stored(row);
    if (c.unsent) expected.push_back(row->getId());
  }
  // Not uploaded either, but of another book, so it must not be listed.
  auto other = note(ReadInfoDTO::kHighlight);
  other->setBookNum(u"other");
  stored(other);
  EXPECT_EQ(ids(dao->selectUnsentByBookFile(kBook, kSplit, kType)), expected);
}

TEST_F(ReadInfoDAOTest, ListInsertIsAllOrNothing) {
  DTOList<ReadInfoDTO> good{note(1, 1), note(1, 2)};
  ASSERT_TRUE(dao->insertReadInfoList(good));
  EXPECT_GT(good[0]->getId(), 0);
  // The ids follow each other because nothing else inserts between the two rows of the batch.
  EXPECT_EQ(good[1]->getId(), good[0]->getId() + 1);

  refuseContent();
  // The refused row stands in the middle: the first has already been inserted when the batch
  // fails, and has to be taken back.
  DTOList<ReadInfoDTO> bad{note(1, 3), note(1, 4, 0, u"refuse"), note(1, 5)};
  EXPECT_FALSE(dao->insertReadInfoList(bad));
  // The id is -1 in all three records, the first included, so no record is left with the id of a
  // row that was rolled back.
  for (const auto& record : bad) EXPECT_EQ(record->getId(), -1);
  EXPECT_EQ(ids(dao->selectByBookFile(kBook, kSplit, kType)),
            (std::vector<int32_t>{good[0]->getId(), good[1]->getId()}));

  auto single = note(1, 6, 0, u"refuse");
  EXPECT_FALSE(dao->insertReadInfo(single.get(), library_files::ChangeOrder::now()));
  EXPECT_EQ(single->getId(), -1);
  // A null record and an empty list are answered with false, not treated as a success with nothing
  // to do.
  EXPECT_FALSE(dao->insertReadInfo(nullptr, library_files::ChangeOrder::now()));
  EXPECT_FALSE(dao->insertReadInfoList({}));
}

TEST_F(ReadInfoDAOTest, UpdatesWriteTheirColumns) {
  auto record = stored(note(ReadInfoDTO::kHighlight, 10, 20, u"text"));
  record->setDownloadId(70);
  record->setInfoType(ReadInfoDTO::kMemo);
  record->setMarkTime(55);
  record->setContent(u"new text");
  record->setMarkPosition(11);
  record->setMarkPositionEnd(21);
  record->setColor(3);
  record->setUploadedYn(u"Y");
  record->setUploadId(4);
  record->setMemo(u"m");
  // This field is set only to show that the full update leaves its column alone; it reads back
  // empty below.
  record->setMarkProgress(u"not written by update");
  ASSERT_TRUE(dao->updateReadInfo(record.get()));
  // Finding the row under 70 already shows that the download id was rewritten, as it was stored
  // under 7.
  auto back = dao->selectByDownloadId(70)->front();
  EXPECT_EQ(back->getInfoType(), ReadInfoDTO::kMemo);
  EXPECT_EQ(back->getMarkTime(), 55);
  EXPECT_EQ(back->getContent(), u"new text");
  EXPECT_EQ(back->getMarkPosition(), 11);
  EXPECT_EQ(back->getMarkPositionEnd(), 21);
  EXPECT_EQ(back->getColor(), 3);
  EXPECT_EQ(back->getUploadId(), 4);
  EXPECT_EQ(back->getMemo(), u"m");
  EXPECT_EQ(back->getMarkProgress(), u"");

  EXPECT_TRUE(dao->updateColor(record->getId(), 0x123456, library_files::ChangeOrder::now()));
  // An empty memo is stored as null. The table holds a single row here, so the count below can
  // only mean this one.
  EXPECT_TRUE(dao->updateMemo(record->getId(), u"", library_files::ChangeOrder::now()));
  back = dao->selectByDownloadId(70)->front();
  EXPECT_EQ(back->getColor(), 0x123456);
  EXPECT_EQ(number(u"select count(*) from readinfo where memo is null"), 1);
  // Id 0 names no row, and the call reports that as a failure.
  EXPECT_FALSE(dao->updateColor(0, 1, library_files::ChangeOrder::now()));
  EXPECT_FALSE(dao->updateMemo(0, u"x", library_files::ChangeOrder::now()));

  record->setUploadedYn(u"Y");
  // Upload id 0 stands for none and is stored as null, replacing the 4 written earlier.
  record->setUploadId(0);
  record->setOldType(2);
  ASSERT_TRUE(dao->setUploadState(record.get()));
  EXPECT_EQ(number(u"select count(*) from readinfo where uploaded_yn = 'Y' and upload_id is null and old_type = 2"), 1);
}

TEST_F(ReadInfoDAOTest, ListUpdateIsAllOrNothing) {
  auto first = stored(note(1, 1, 0, u"a"));
  auto second = stored(note(1, 2, 0, u"b"));
  first->setColor(9);
  second->setColor(9);
  ASSERT_TRUE(dao->updateReadInfoList({first, second}));
  EXPECT_EQ(number(u"select count(*) from readinfo where color = 9"), 2);

  refuseContent();
  // The first change would be accepted on its own, while the second is refused by the trigger. The
  // colour 10 must therefore be undone, and both rows still have 9.
  first->setColor(10);
  second->setContent(u"refuse");
  EXPECT_FALSE(dao->updateReadInfoList({first, second}));
  EXPECT_EQ(number(u"select count(*) from readinfo where color = 9"), 2);
}

TEST_F(ReadInfoDAOTest, UpdatePositionChoosesItsRow) {
  // The cases follow the order in which the row is chosen: a download id that is not 0 wins, then
  // the id if the book number is empty, and otherwise the book file.
  struct Case {
    const char* what;
    int32_t downloadId;
    bool byId;
    std::u16string bookNum;
  } cases[] = {
      {"by download id", 7, false, u"ignored"},
      {"by id when the book number is empty", 0, true, u""},
      {"by book file", 0, false, kBook},
  };
  for (const auto& c : cases) {
    auto position = stored(note(ReadInfoDTO::kPosition, 10));
    auto bookmark = stored(note(ReadInfoDTO::kBookmark, 10));
    auto change = ReadInfoDTO::create();
    change->setDownloadId(c.downloadId);
    // Where the id should not be used, it is that of the bookmark, a decoy. An update that went by
    // it would move the bookmark to 500, which the check on the bookmark below would catch.
    change->setId(c.byId ? position->getId() : bookmark->getId());
    change->setBookNum(c.bookNum);
    change->setSplitNum(kSplit);
    change->setFileType(kType);
    change->setMarkTime(99);
    change->setContent(u"chapter 'two'");
    change->setMarkPosition(500);
    change->setMarkProgress(u"50.0");
    change->setMarkString(u"5/10");
    ASSERT_TRUE(dao->updatePosition(change.get(), library_files::ChangeOrder::now())) << c.what;
    auto row = dao->selectPositionByBookFile(kBook, kSplit, kType);
    EXPECT_EQ(row->getMarkPosition(), 500) << c.what;
    EXPECT_EQ(row->getContent(), u"chapter 'two'") << c.what;
    EXPECT_EQ(row->getMarkProgress(), u"50.0") << c.what;
    EXPECT_EQ(row->getMarkString(), u"5/10") << c.what;
    EXPECT_EQ(row->getMarkTime(), 99) << c.what;
    EXPECT_EQ(dao->selectBookmarkListByBookFile(kBook, kSplit, kType)->front()->getMarkPosition(), 10) << c.what;
    // Clears both rows, so the next case finds only the position it stores itself.
    ASSERT_TRUE(dao->deleteByDownloadId(7));
  }
}

TEST_F(ReadInfoDAOTest, DeletesRemoveTheirRows) {
  auto a = stored(note(1, 1));
  auto b = stored(note(1, 2));
  auto c = stored(note(1, 3));
  EXPECT_TRUE(dao->deleteReadInfo(a->getId()));
  const int32_t listed[] = {b->getId(), c->getId()};
  EXPECT_TRUE(dao->deleteReadInfoList(listed));
  EXPECT_EQ(number(u"select count(*) from readinfo"), 0);

  // Each row gets a download id of its own, so the single delete and the list delete can be told
  // apart by what remains.
  for (int32_t downloadId : {1, 2, 3, 4}) {
    auto record = note(1, downloadId);
    record->setDownloadId(downloadId);
    stored(record);
  }
  EXPECT_TRUE(dao->deleteByDownloadId(1));
  const int32_t downloads[] = {2, 3};
  EXPECT_TRUE(dao->deleteByDownloadIdList(downloads));
  // Reads the one row left: 1 went with the single delete, 2 and 3 with the list, and 4 must still
  // be there.
  EXPECT_EQ(number(u"select download_id from readinfo"), 4);
  EXPECT_EQ(number(u"select count(*) from readinfo"), 1);
  // An empty list is a failure here too, as it is for the list insert.
  EXPECT_FALSE(dao->deleteReadInfoList({}));
}

TEST_F(ReadInfoDAOTest, FindMarkAtMatchesPositionOrRangeAndContent) {
  auto exact = stored(note(ReadInfoDTO::kBookmark, 100, 0, u"Tom's page"));
  auto other = stored(note(ReadInfoDTO::kBookmark, 205, 0, u"other"));
  stored(note(ReadInfoDTO::kHighlight, 100, 110, u"Tom's page"));  // not a bookmark
  // An end of 0 asks for the exact position. Otherwise the range takes its start and leaves out
  // its end: the bookmark at 100 is found in 90..101 but not in 90..100. Empty content matches any
  // file, and other content must be equal as it stands, so a doubled quote finds nothing.
  struct Case {
    int32_t position, end;
    std::u16string content;
    int32_t expected;  // 0: none
  } cases[] = {
      {100, 0, u"Tom's page", exact->getId()},
      {100, 0, u"", exact->getId()},
      {101, 0, u"", 0},
      {100, 0, u"Tom''s page", 0},
      {90, 101, u"", exact->getId()},
      {90, 100, u"", 0},
      {200, 210, u"", other->getId()},
      {200, 210, u"Tom's page", 0},
      {206, 300, u"", 0},
  };
  for (const auto& c : cases) {
    auto found = dao->findMarkAt(*note(ReadInfoDTO::kBookmark, c.position, c.end, c.content));
    EXPECT_EQ(found ? found->getId() : 0, c.expected) << c.position << ".." << c.end;
  }
}

TEST_F(ReadInfoDAOTest, FindOverlappingHighlightWithStartTenAndEndTwenty) {
  // The stored highlight varies while 10..20 is asked each time. It overlaps if it starts at or
  // before 20 and ends after 10, so the two edges differ: 20..30 only touches the end and counts,
  // 0..10 only touches the start and does not.
  struct Case {
    int32_t start, end;
    bool overlaps;
  } cases[] = {{5, 12, true},  {15, 25, true}, {12, 18, true},  {20, 30, true}, {12, 20, true},
               {10, 20, true}, {0, 10, false}, {25, 30, false}, {21, 22, false}};
  for (const auto& c : cases) {
    // Removes the highlight of the case before. In the first round there is nothing to delete, and
    // the call still succeeds.
    ASSERT_TRUE(dao->deleteByDownloadId(7));
    stored(note(ReadInfoDTO::kHighlight, c.start, c.end, u"it's"));
    auto found = dao->findOverlappingHighlight(*note(ReadInfoDTO::kHighlight, 10, 20, u"it's"));
    EXPECT_EQ(found.notNull(), c.overlaps) << c.start << ".." << c.end;
    // The ranges may overlap as above, but a highlight in another content file is not a match.
    EXPECT_TRUE(dao->findOverlappingHighlight(*note(ReadInfoDTO::kHighlight, 10, 20, u"other")).isNull());
  }
}

TEST_F(ReadInfoDAOTest, PurgeRemovesUploadedRowsTheStoreNoLongerHas) {
  // A row goes if it was uploaded and its upload id is missing from the store's list; reading
  // positions go only if asked for. With 12 and 99 on the store, 11 is removed, 10 is kept as a
  // position, and 99, which has no row here, changes nothing.
  struct Case {
    std::vector<int32_t> onStore;
    bool includePositions;
    std::vector<int32_t> removedUploadIds;
  } cases[] = {
      {{}, false, {11, 12}},
      {{}, true, {10, 11, 12}},
      {{12, 99}, false, {11}},
      {{10, 11, 12}, true, {}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(dao->deleteByDownloadId(7));
    // One uploaded row of each type: 0 is the position, 1 the bookmark and 2 the highlight. The
    // upload id also serves as the mark position.
    for (auto [type, uploadId] : {std::pair{0, 10}, {1, 11}, {2, 12}}) {
      auto record = note(type, uploadId);
      record->setUploadedYn(u"Y");
      record->setUploadId(uploadId);
      stored(record);
    }
    auto local = stored(note(1, 50));  // never uploaded: always kept
    DTOList<ReadInfoDTO> store;
    for (int32_t uploadId : c.onStore) {
      // The store's records carry nothing but an upload id, as the purge has to match on that
      // alone.
      store.push_back(ReadInfoDTO::create());
      store.back()->setUploadId(uploadId);
    }
    auto removed = dao->purgeRemovedUploads(kBook, kSplit, kType, &store, c.includePositions);
    std::vector<int32_t> removedUploadIds;
    // The answer is null when no row was removed, as in the last case.
    if (removed) {
      for (const auto& row : *removed) removedUploadIds.push_back(row->getUploadId());
    }
    EXPECT_EQ(removedUploadIds, c.removedUploadIds);
    // Four rows are stored in each round, three uploaded and one local, so removing 11 and 12
    // leaves two.
    EXPECT_EQ(number(u"select count(*) from readinfo"), static_cast<int32_t>(4 - c.removedUploadIds.size()));
    EXPECT_TRUE(dao->findMarkAt(*local));
  }
  // A null store list is accepted, and a book without any rows answers null.
  EXPECT_EQ(dao->purgeRemovedUploads(u"other", kSplit, kType, nullptr, true), nullptr);
}

}  // namespace
