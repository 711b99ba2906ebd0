// download.db: the version-4 schema, the upgrades from files of versions 1
// to 3 (built here with their old tables), and the column cipher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cipher/base64_text.h"
#include "db/download_dao.h"
#include "db_test_support.h"
#include "testing/scratch.h"

namespace {

using dbtest::Inspect;

// The column declarations of each table, joined as the file must hold them.
std::u16string createText(std::u16string_view table, const std::vector<std::u16string_view>& columns) {
  // The pieces are joined with nothing between them, so each declaration carries its own comma and
  // the last one has none. The tests compare this text character by character with what SQLite
  // stored, so even a space before a comma counts.
  std::u16string text = u"create table " + std::u16string(table) + u"(";
  for (auto column : columns) text += column;
  return text + u")";
}

// The nine columns that the series and serial tables share. The last one still ends in a comma, so
// the list only makes a valid statement once withLast has added a closing column. The book table
// can't use it, because bookshelf_id sits in the middle there.
const std::vector<std::u16string_view> kEntryColumns = {u"id integer primary key autoincrement,",
                                                        u"download_id integer not null,",
                                                        u"book_type integer not null,",
                                                        u"title nvarchar(90),",
                                                        u"split_name nvarchar(90),",
                                                        u"author nvarchar(120),",
                                                        u"publisher nvarchar(40),",
                                                        u"order_time integer,",
                                                        u"expire_time integer,"};

// The list is taken by value, so the push changes a copy and kEntryColumns stays as it is for the
// next caller.
std::vector<std::u16string_view> withLast(std::vector<std::u16string_view> columns, std::u16string_view last) {
  columns.push_back(last);
  return columns;
}

// SQLite keeps a statement's leading keywords in capitals.
std::u16string storedForm(std::u16string sql) {
  // Only the matched prefix changes: "create unique index ux_book_01 on book(download_id)" becomes
  // "CREATE UNIQUE INDEX ux_book_01 on book(download_id)", with "on" still in small letters. After
  // one match the text starts in capitals, so the later keywords can't match it again.
  for (std::u16string_view keywords : {u"create table ", u"create index ", u"create unique index "}) {
    if (sql.starts_with(keywords)) {
      for (size_t i = 0; i < keywords.size(); ++i) sql[i] = lumeno::asciiToUpper(sql[i]);
    }
  }
  return sql;
}

// The version-2 download table: everything but reader_type.
constexpr char16_t kDownloadVersion2[] =
    u"create table download(id integer primary key autoincrement,service_type integer not null,user_num "
    u"varchar(110),order_num varchar(110),book_num varchar(9),series_num varchar(9),serial_num varchar(9),split_num "
    u"varchar(3),file_type char(1),file_name nvarchar(1024) ,download_time integer,last_read_time integer "
    u",read_progress varchar(6),adult char(1))";

// Gives each test a download.db path in its own scratch folder. Tests either let DownloadDAO
// create the file or first lay down an old one with writeOldFile, then look at the result through
// a separate Inspect connection. `path` is built from `scratch`, so it must stay declared after
// it.
class DownloadSchema : public ::testing::Test {
 protected:
  // Writes a file of an older version with two downloads, a book and two
  // series rows; `seriesTable` is that version's series table.
  void writeOldFile(int version, std::u16string_view seriesTable) {
    Inspect file(path);
    // SQLite fixes a file's text encoding when its first content is written, so this has to run
    // before any table is created.
    file.exec(u"pragma encoding = \"UTF-16le\"");
    file.exec(u"create table help_metatable (version int)");
    file.exec(u"insert into help_metatable values (" + lumeno::u16format(u"%d", version) + u")");
    // The version-2 download table is used whatever `version` says. A test that needs a version-3
    // file has to add reader_type itself.
    file.exec(kDownloadVersion2);
    file.exec(
        u"create table book(id integer primary key autoincrement,download_id integer not null,bookshelf_id integer "
        u"default 0,book_type integer not null,title nvarchar(90),split_name nvarchar(90),author "
        u"nvarchar(120),publisher nvarchar(40),order_time integer,expire_time integer,file_count INTEGER default 0)");
    file.exec(createText(u"serial", withLast(kEntryColumns, u"serialcount integer default 0")));
    file.exec(seriesTable);
    // In this new table the three rows get ids 1, 2 and 3. The book row below refers to download
    // 1, and the series rows to downloads 2 and 3.
    file.exec(
        u"insert into download (service_type, book_num, split_num, file_type, adult) values (1, "
        u"'B00000001', '001', 'A', 'N'), (131073, 'B00000002', '001', 'B', 'Y'), (131073, 'B00000002', '002', 'B', "
        u"'Y')");
    file.exec(u"insert into book (download_id, book_type, title) values (1, 1, '옛 책')");
    // The ids 7 and 8 are set by hand so that tests can find the same rows after an upgrade. The
    // table's last column is left out of the list, so the insert works for whichever series table
    // was passed in and leaves that column null. Row 7 has a value in each listed column, while
    // row 8 has nulls in the optional ones.
    file.exec(
        u"insert into series (id, download_id, book_type, title, split_name, author, publisher, order_time, "
        u"expire_time) values (7, 2, 1, '시리즈 1권', '1권', '저자', '출판사', 1600000000, 1700000000), (8, 3, 4, "
        u"'시리즈 2권', '2권', null, null, null, null)");
  }

  lumeno::testing::TemporaryHome home;
  lumeno::testing::ScratchFolder scratch;
  std::u16string path = dbtest::databasePath(scratch, u"download.db");
};

TEST_F(DownloadSchema, NewFileHasTheExactTablesIndexesAndVersion4) {
  EXPECT_TRUE(DownloadDAO::create(path)->isSchemaReady());
  Inspect file(path);
  EXPECT_EQ(file.version(), 4);
  const std::vector<std::u16string_view> download = {u"id integer primary key autoincrement,",
                                                     u"service_type integer not null,",
                                                     u"user_num varchar(110),",
                                                     u"order_num varchar(110),",
                                                     u"book_num varchar(9),",
                                                     u"series_num varchar(9),",
                                                     u"serial_num varchar(9),",
                                                     u"split_num varchar(3),",
                                                     u"file_type char(1),",
                                                     u"file_name nvarchar(1024) ,",
                                                     u"download_time integer,",
                                                     u"last_read_time integer ,",
                                                     u"read_progress varchar(6),",
                                                     u"adult char(1),",
                                                     u"reader_type char(1)"};
  const std::vector<std::u16string_view> book = {u"id integer primary key autoincrement,",
                                                 u"download_id integer not null,",
                                                 u"bookshelf_id integer default 0,",
                                                 u"book_type integer not null,",
                                                 u"title nvarchar(90),",
                                                 u"split_name nvarchar(90),",
                                                 u"author nvarchar(120),",
                                                 u"publisher nvarchar(40),",
                                                 u"order_time integer,",
                                                 u"expire_time integer,",
                                                 u"file_count INTEGER default 0"};
  // Four tables and seven indexes, which is the 11 that the count after the loop expects. The loop
  // proves that each one has the right text, and the count proves that nothing else was created.
  const std::pair<std::u16string_view, std::u16string> expected[] = {
      {u"download", createText(u"download", download)},
      {u"book", createText(u"book", book)},
      {u"series", createText(u"series", withLast(kEntryColumns, u"series_count integer"))},
      {u"serial", createText(u"serial", withLast(kEntryColumns, u"serialcount integer default 0"))},
      {u"ix_download_01",
       u"create index ix_download_01 on download(user_num, book_num, series_num, serial_num, split_num, file_type)"},
      {u"ix_download_02", u"create index ix_download_02 on download(book_num, split_num, file_type)"},
      {u"ix_download_03", u"create index ix_download_03 on download(serial_num, split_num, file_type)"},
      {u"ix_download_04", u"create index ix_download_04 on download(series_num)"},
      {u"ux_book_01", u"create unique index ux_book_01 on book(download_id)"},
      {u"ux_series_01", u"create unique index ux_series_01 on series(download_id)"},
      {u"ux_serial_01", u"create unique index ux_serial_01 on serial(download_id)"},
  };
  for (const auto& [name, sql] : expected) {
    EXPECT_EQ(file.text(u"select sql from sqlite_master where name = '" + std::u16string(name) + u"'"), storedForm(sql))
        << lumeno::utf16ToUtf8(name);
  }
  // The names starting with "sqlite" are SQLite's own, such as the sqlite_sequence table that
  // autoincrement brings with it. help_metatable holds the version and is left out too.
  EXPECT_EQ(file.number(u"select count(*) from sqlite_master where type in ('table', 'index') and name not like "
                        u"'sqlite%' and name <> 'help_metatable'"),
            11);
}

TEST_F(DownloadSchema, LookUpsByBookFileSerialFileAndSeriesUseAnIndex) {
  DownloadDAO::create(path);
  Inspect file(path);
  // ix_download_01 starts with user_num, which none of these queries names, so it can't serve them
  // as a look-up. Each query needs the index whose leading columns it compares.
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"select * from download where book_num = 'B1' and split_num = '01' and file_type = 'A'", u"ix_download_02"},
      {u"select * from download where serial_num = 'se1' and split_num = '01' and file_type = 'A'", u"ix_download_03"},
      {u"select count(*) from series s, download d where d.id = s.download_id and d.series_num = 'S1'",
       u"ix_download_04"},
  };
  for (const auto& [query, index] : cases) {
    // A plan has one row per step, and a join has several, so the details are joined into one text
    // and the index name is searched for in all of it. The text is also what a failure prints.
    std::u16string plan;
    SQLiteResultSet* steps = file.db->rawQuery(u"explain query plan " + std::u16string(query));
    while (steps->moveToNext()) plan += steps->getString(steps->getColumnIndex(u"detail")) + u" / ";
    steps->close();
    EXPECT_NE(plan.find(index), std::u16string::npos) << lumeno::utf16ToUtf8(plan);
  }
}

TEST_F(DownloadSchema, Version3FileGainsTheLookUpIndexesAndKeepsEveryRow) {
  writeOldFile(3, createText(u"series", withLast(kEntryColumns, u"series_count integer")));
  // writeOldFile made the download table without reader_type, which a version-3 file already has.
  // Without this line the file would claim version 3 but have the version-2 columns.
  Inspect(path).exec(u"alter table download add column reader_type char(1)");
  auto dao = DownloadDAO::create(path);
  ASSERT_TRUE(dao->isSchemaReady());
  Inspect file(path);
  EXPECT_EQ(file.version(), 4);
  for (auto index : {u"ix_download_02", u"ix_download_03", u"ix_download_04"}) EXPECT_TRUE(file.has(index));
  EXPECT_EQ(file.number(u"select count(*) from download"), 3);
  EXPECT_EQ(file.number(u"select count(*) from series"), 2);
  // The book number, split number and file type are those of download 1, so finding the title
  // shows that the book row is still tied to its download after the upgrade.
  auto book = dao->selectBookByBookFile(u"B00000001", u"001", u"A");
  ASSERT_TRUE(book);
  EXPECT_EQ(book->getTitle(), u"옛 책");
}

TEST_F(DownloadSchema, Version2FileGainsReaderTypeAndKeepsEveryRow) {
  writeOldFile(2, createText(u"series", withLast(kEntryColumns, u"series_count integer")));
  // A value to lose: rebuilding the series table leaves series_count null, as the version-1 test
  // shows, so a 5 that survives proves that a version-2 file keeps its series table's contents.
  Inspect(path).exec(u"update series set series_count = 5 where id = 7");
  auto dao = DownloadDAO::create(path);
  ASSERT_TRUE(dao->isSchemaReady());
  Inspect file(path);
  EXPECT_EQ(file.version(), 4);
  EXPECT_EQ(file.number(u"select count(*) from download where reader_type is null"), 3);
  EXPECT_EQ(file.number(u"select count(*) from book"), 1);
  EXPECT_EQ(file.number(u"select series_count from series where id = 7"), 5);
  // Download 2 belongs to series row 7. The series table has no book_num column, so the number
  // checked below has to come from the download row.
  auto volume = dao->selectSeriesByDownloadId(2);
  ASSERT_TRUE(volume);
  EXPECT_EQ(volume->getBookNum(), u"B00000002");
  EXPECT_EQ(volume->getItemClass(), DownloadDTO::kSeriesGroup);
}

TEST_F(DownloadSchema, Version1FileGetsItsSeriesTableRebuiltWithEveryRow) {
  // The version-1 series table had one more column, dropped by the rebuild.
  writeOldFile(1, createText(u"series", withLast(kEntryColumns, u"old_flag char(1)")));
  auto dao = DownloadDAO::create(path);
  ASSERT_TRUE(dao->isSchemaReady());
  Inspect file(path);
  EXPECT_EQ(file.version(), 4);
  // The stored text must match that of a new file. A table renamed to series would show its name
  // in quotes here, so the rebuilt table has to be created under its final name.
  EXPECT_EQ(file.text(u"select sql from sqlite_master where name = 'series'"),
            storedForm(createText(u"series", withLast(kEntryColumns, u"series_count integer"))));
  EXPECT_TRUE(file.has(u"ux_series_01"));
  EXPECT_FALSE(file.has(u"temp_series"));
  // The old table had no series_count to copy from, so both rows hold null rather than a made-up
  // number.
  EXPECT_EQ(file.number(u"select count(*) from series where series_count is null"), 2);
  // In SQL, joining with a null gives null, so a single lost column would empty the whole text.
  // One comparison therefore covers all six copied values of row 7.
  EXPECT_EQ(file.text(u"select title || '|' || split_name || '|' || author || '|' || publisher || '|' || order_time "
                      u"|| '|' || expire_time from series where id = 7"),
            u"시리즈 1권|1권|저자|출판사|1600000000|1700000000");
  // The version-1 file also goes through the later steps: reader_type is there, and null for the
  // three old rows.
  EXPECT_EQ(file.number(u"select count(*) from download where reader_type is null"), 3);
  EXPECT_EQ(file.number(u"select count(*) from book"), 1);
}

TEST_F(DownloadSchema, FailedUpgradeStepRollsBackToTheOldFile) {
  // A version-1 series table that allowed rows without a book type: the
  // copy into the rebuilt table fails after the old table was dropped.
  writeOldFile(1, createText(u"series", withLast(kEntryColumns, u"old_flag char(1)")));
  {
    // The inner block ends this connection before the DAO opens the file.
    Inspect file(path);
    // A table made from a select takes over the names and rows but not the "not null" rules, which
    // is what lets book_type be set to null below. The old table has to be dropped before the copy
    // can take its name.
    file.exec(u"create table series_loose as select * from series");
    file.exec(u"drop table series");
    file.exec(u"alter table series_loose rename to series");
    // Row 7 stays valid and only row 8 breaks the rebuilt table's "not null" rule, so the copy
    // fails because of a single row.
    file.exec(u"update series set book_type = null where id = 8");
  }
  auto dao = DownloadDAO::create(path);
  // create still returns an object when the upgrade fails. isSchemaReady is what tells the caller.
  EXPECT_FALSE(dao->isSchemaReady());
  Inspect file(path);
  EXPECT_EQ(file.version(), 1);
  EXPECT_EQ(file.number(u"select count(*) from series"), 2);
  EXPECT_EQ(file.number(u"select count(*) from pragma_table_info('series') where name = 'old_flag'"), 1);
  EXPECT_FALSE(file.has(u"temp_series"));
  EXPECT_EQ(file.number(u"select count(*) from pragma_table_info('download') where name = 'reader_type'"), 0);
  EXPECT_EQ(file.number(u"select count(*) from download"), 3);
}

TEST_F(DownloadSchema, FileAtOrAboveVersion4IsLeftUntouched) {
  DownloadDAO::create(path);
  // The first create made a version-4 file. Raising its number and adding an unknown table turns
  // it into a file from a later version, which must open as ready without its number being lowered
  // or the table removed.
  Inspect(path).exec(u"update help_metatable set version = 5");
  Inspect(path).exec(u"create table later_table (x)");
  auto dao = DownloadDAO::create(path);
  EXPECT_TRUE(dao->isSchemaReady());
  Inspect file(path);
  EXPECT_EQ(file.version(), 5);
  EXPECT_TRUE(file.has(u"later_table"));
}

// Writes and reads rows through the DAO, and looks at the raw column text through a second
// connection, so a test can compare what is stored with what is read back. The base class is
// constructed first, so `path` is ready when `dao` opens the file.
class ColumnCipher : public DownloadSchema {
 protected:
  FW::RefPtr<DownloadDTO> insert(std::u16string userNum, int32_t orderNum) {
    auto record = DownloadDTO::create();
    record->setServiceType(1);
    record->setBookNum(u"B00000001");
    record->setUserNum(std::move(userNum));
    record->setOrderNum(orderNum);
    // The insert also gives the record its id, which the tests use to find the row. This is an
    // EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
    EXPECT_TRUE(dao->insertDownload(record.get()));
    return record;
  }
  std::u16string stored(std::u16string_view column, int32_t id) {
    // ifnull turns a null column into the word NULL, so a test can tell it from an empty text.
    // Cipher text can't be mistaken for it, since even one block takes 24 characters.
    return Inspect(path).text(u"select ifnull(" + std::u16string(column) + u", 'NULL') from download where id = " +
                              lumeno::u16format(u"%d", id));
  }

  FW::RefPtr<DownloadDAO> dao = DownloadDAO::create(path);
};

TEST_F(ColumnCipher, MemberNumberIsStoredAsTheSameBase64TextAndReadBack) {
  auto first = insert(u"1234", 0);
  auto second = insert(u"1234", 0);
  const std::u16string text = stored(u"user_num", first->getId());
  // Base64 writes 4 characters for every 3 bytes or part of them, so 16 bytes need 6 groups, which
  // is 24 characters.
  EXPECT_EQ(text.size(), 24u);  // 8 text bytes padded to one 16-byte block
  EXPECT_EQ(text, first->getUserNumCipher());
  // The same number gives the same text in another row, so the column can still be compared for
  // equality in SQL without deciphering it.
  EXPECT_EQ(stored(u"user_num", second->getId()), text);
  EXPECT_EQ(dao->selectDownload(first->getId())->getUserNum(), u"1234");
}

TEST_F(ColumnCipher, OrderNumberZeroIsNullAndOthersAreTheCipherOfTheirDecimalText) {
  // An empty member number and order number 0 both count as "no value". They are stored as null
  // rather than as the cipher of an empty text or of "0", and the null order number reads back as
  // 0.
  auto none = insert(u"", 0);
  EXPECT_EQ(stored(u"order_num", none->getId()), u"NULL");
  EXPECT_EQ(stored(u"user_num", none->getId()), u"NULL");
  EXPECT_EQ(dao->selectDownload(none->getId())->getOrderNum(), 0);

  auto ordered = insert(u"", 20240517);
  EXPECT_EQ(stored(u"order_num", ordered->getId()), dao->encipherToText(u"20240517"));
  EXPECT_EQ(dao->selectDownload(ordered->getId())->getOrderNum(), 20240517);
}

TEST_F(ColumnCipher, DamagedValuesReadAsEmptyOrZeroAndTheRestOfTheRowStays) {
  auto record = insert(u"1234", 77);
  // A whole block that deciphers to bad padding, whatever the key: the first
  // block of a 16-byte text's cipher ends in the high byte of '8', 0, which
  // no padding is.  Then text that is not Base64, and too few bytes.
  uint8_t cipher[32] = {};
  // Eight characters are 16 bytes, exactly one block, and padding then adds a whole second block,
  // which makes 32. Encoding only the first 16 bytes below cuts off the block that holds the
  // padding.
  ASSERT_EQ(Crypt::decodeBase64Text(dao->encipherToText(u"12345678"), cipher, sizeof cipher), 32);
  std::u16string garbageText;
  Crypt::encodeBase64Text(cipher, 16, garbageText);
  // The three values fail at different stages: the first decodes to a whole block but has bad
  // padding, the second fails as Base64, and the third is 4 characters that give 3 bytes, less
  // than a block.
  for (const std::u16string& damage : {garbageText, std::u16string(u"***not base64***"), std::u16string(u"QUJD")}) {
    // The update needs no "where", because the table holds only the row inserted above.
    Inspect(path).exec(u"update download set user_num = '" + damage + u"', order_num = '" + damage + u"'");
    auto read = dao->selectDownload(record->getId());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->getUserNum(), u"");
    EXPECT_EQ(read->getOrderNum(), 0);
    EXPECT_EQ(read->getBookNum(), u"B00000001");
  }
}

TEST_F(ColumnCipher, TextTooLongForTheColumnIsStoredAsNull) {
  // 511 characters are 1022 bytes and pad to 1024, which still fits. 512 characters are 1024
  // bytes, and since padding adds at least one byte they grow to 1040, which doesn't. The insert
  // still succeeds for the longer text, and only the column is lost.
  auto longest = insert(std::u16string(511, u'9'), 0);
  EXPECT_EQ(dao->selectDownload(longest->getId())->getUserNum(), std::u16string(511, u'9'));
  auto tooLong = insert(std::u16string(512, u'9'), 0);
  EXPECT_EQ(stored(u"user_num", tooLong->getId()), u"NULL");
  EXPECT_TRUE(tooLong->getUserNumCipher().empty());
  uint8_t buffer[DownloadDAO::kColumnCapacity];
  // A return of 0 means that the cipher didn't fit the buffer and there is nothing to store.
  EXPECT_EQ(dao->encipherColumn(std::u16string(512, u'9'), buffer, sizeof buffer), 0);
}

TEST(DownloadDAOText, StripBracesKeepsAtMost36Characters) {
  const std::u16string inner(36, u'A');
  // The braces come off before the length limit applies, so the 38 characters of the first case
  // keep all 36 inner ones, while 40 characters without braces are cut to 36. A brace at just one
  // end is removed too.
  const struct {
    std::u16string input;
    std::u16string expected;
  } cases[] = {
      {u"{" + inner + u"}", inner},
      {std::u16string(40, u'B'), std::u16string(36, u'B')},
      {u"{12345", u"12345"},
      {u"12345}", u"12345"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(DownloadDAO::stripBraces(c.input), c.expected);
}

}  // namespace
