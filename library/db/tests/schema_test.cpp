/*
 * Checks how a data-access object brings its database file to the version it asks for: creating,
 * upgrading, repairing the version row, or leaving a newer file alone. Creating the object already
 * tries the schema, isSchemaReady tells how that went, and a later operation on the same object
 * tries again after a failure. Inspect then reads the file apart from the object under test, so
 * the checks rest on what was really stored.
 */
#include "db/schema.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "db/bookshelf.h"
#include "db/sqlite.h"
#include "db/sqlite3_help.h"
#include "db_test_support.h"

namespace {

using dbtest::Inspect;

// A data-access class whose upgrade can be made to fail half-way.
class ProbeDAO : public FW::RefCounted<ProbeDAO>, public Sqlite3Help<ProbeDAO> {
 public:
  // Static because onUpgrade has no object to ask; every probe shares it, so a test that sets it
  // must clear it again.
  static inline bool failSecondStep = false;
  static inline int creates = 0;

  static FW::RefPtr<ProbeDAO> create(std::u16string path, int version) {
    return FW::RefPtr<ProbeDAO>::adopt(new ProbeDAO(std::move(path), version));
  }
  static bool onCreate(SQLiteDatabase& db) {
    ++creates;
    return db.execSQL(u"create table notes (id integer primary key, text text)") &&
           db.execSQL(u"insert into notes (text) values ('first note')");
  }
  // The first statement succeeds either way and only the second can be made to fail, so a failure
  // comes when the column has already been added and must be undone.
  static bool onUpgrade(SQLiteDatabase& db, int, int) {
    return db.execSQL(u"alter table notes add column extra text") &&
           db.execSQL(failSecondStep ? u"insert into no_such_table values (1)" : u"update notes set extra = 'x'");
  }
  // Goes through runOperation, which is what gives a failed upgrade its second chance before the
  // count is read.
  int32_t noteCount() {
    return runOperation(
        [](SQLiteDatabase& db) { return db.compileStatement(u"select count(*) from notes")->simpleQueryForLong(); });
  }

 private:
  ProbeDAO(std::u16string path, int version) : Sqlite3Help(std::move(path), version) {}
};

TEST(Schema, NewFileIsCreatedOnceWithItsVersion) {
  lumeno::testing::ScratchFolder scratch;
  const auto path = dbtest::databasePath(scratch);
  ProbeDAO::creates = 0;
  EXPECT_TRUE(ProbeDAO::create(path, 1)->isSchemaReady());
  EXPECT_TRUE(ProbeDAO::create(path, 1)->isSchemaReady());
  // The second object found the version already stored; another onCreate would have raised this to
  // 2.
  EXPECT_EQ(ProbeDAO::creates, 1);
  Inspect file(path);
  EXPECT_EQ(file.version(), 1);
  EXPECT_EQ(file.versionRows(), 1);
  EXPECT_EQ(file.number(u"select count(*) from notes"), 1);
}

TEST(Schema, FailedUpgradeStepLeavesTheFileAsItWasAndIsRetried) {
  lumeno::testing::ScratchFolder scratch;
  const auto path = dbtest::databasePath(scratch);
  ProbeDAO::create(path, 1);

  ProbeDAO::failSecondStep = true;
  // The file stands at version 1, so asking for 2 runs the upgrade inside this call, and the flag
  // needs to be on only around it.
  auto failed = ProbeDAO::create(path, 2);
  ProbeDAO::failSecondStep = false;
  EXPECT_FALSE(failed->isSchemaReady());
  {
    Inspect file(path);
    EXPECT_EQ(file.version(), 1);
    EXPECT_EQ(file.number(u"select count(*) from pragma_table_info('notes') where name = 'extra'"), 0);
    EXPECT_EQ(file.number(u"select count(*) from notes"), 1);
  }
  // The next operation of the same object tries the upgrade again.
  EXPECT_EQ(failed->noteCount(), 1);
  EXPECT_TRUE(failed->isSchemaReady());
  Inspect file(path);
  EXPECT_EQ(file.version(), 2);
  // The row dates from version 1, so a 1 here means both steps ran on the retry and the old data
  // came through.
  EXPECT_EQ(file.number(u"select count(*) from notes where extra = 'x'"), 1);
}

TEST(Schema, NewBookshelfFileHasTableIndexesAndVersion) {
  lumeno::testing::ScratchFolder scratch;
  const auto path = dbtest::databasePath(scratch);
  auto dao = BookshelfDAO::create(path);
  EXPECT_TRUE(dao->isSchemaReady());
  Inspect file(path);
  EXPECT_EQ(file.version(), 1);
  for (auto name : {u"bookshelf", u"ux_bookshelf", u"ix_bookshelf_01"}) EXPECT_TRUE(file.has(name));
  // SQLite fixes the text encoding when a database is created, so a wrong one could not be changed
  // later in the same file.
  SQLiteResultSet* encoding = file.db->rawQuery(u"pragma encoding");
  ASSERT_TRUE(encoding->moveToFirst());
  EXPECT_EQ(encoding->getString(0), u"UTF-16le");
}

TEST(Schema, MissingOrNullVersionRowIsRepairedWithoutLosingRows) {
  // A row holding null and no row at all are different cases: a repair that only inserts would
  // leave two rows in the first, one that only updates would leave none in the second.
  for (const char16_t* damage : {u"update help_metatable set version = null", u"delete from help_metatable"}) {
    lumeno::testing::ScratchFolder scratch;
    const auto path = dbtest::databasePath(scratch);
    {
      auto dao = BookshelfDAO::create(path);
      auto shelf = BookshelfDTO::create();
      shelf->setName(u"기본책장");
      ASSERT_TRUE(dao->insertBookshelf(shelf.get()));
    }
    // The temporary Inspect ends with this statement, before the file is opened again for the
    // repair.
    Inspect(path).exec(damage);
    BookshelfDAO::create(path);
    BookshelfDAO::create(path);  // a second start finds the repaired row
    Inspect file(path);
    EXPECT_EQ(file.version(), 1);
    EXPECT_EQ(file.versionRows(), 1);
    EXPECT_EQ(file.number(u"select count(*) from bookshelf"), 1);
  }
}

TEST(Schema, FileFromANewerBuildIsUsedUnchanged) {
  lumeno::testing::ScratchFolder scratch;
  const auto path = dbtest::databasePath(scratch);
  BookshelfDAO::create(path);
  // 7 is above the 1 that BookshelfDAO gives a new file; the insert must still work and the 7 must
  // stay.
  Inspect(path).exec(u"update help_metatable set version = 7");
  auto dao = BookshelfDAO::create(path);
  EXPECT_TRUE(dao->isSchemaReady());
  auto shelf = BookshelfDTO::create();
  shelf->setName(u"a");
  EXPECT_TRUE(dao->insertBookshelf(shelf.get()));
  EXPECT_EQ(Inspect(path).version(), 7);
}

TEST(Schema, FileThatCannotBeOpenedYetGetsItsSchemaOnALaterOperation) {
  lumeno::testing::ScratchFolder scratch;
  // The folder "later" does not exist yet, so SQLite cannot create the file in it.
  const auto path = lumeno::fromNativePath(scratch.path() / "later") + u"/bookshelf.db";
  auto dao = BookshelfDAO::create(path);
  EXPECT_FALSE(dao->isSchemaReady());
  auto shelf = BookshelfDTO::create();
  shelf->setName(u"a");
  EXPECT_FALSE(dao->insertBookshelf(shelf.get()));
  // A failed insert leaves the id at -1, and the same record is inserted again below.
  EXPECT_EQ(shelf->getId(), -1);
  EXPECT_EQ(dao->getBookshelfCount(), 0);
  EXPECT_FALSE(dao->selectBookshelfList(0, 0));

  // Only the folder is added; the next insert on the same object has to create the file and its
  // schema before it can store the row.
  std::filesystem::create_directories(scratch.path() / "later");
  EXPECT_TRUE(dao->insertBookshelf(shelf.get()));
  EXPECT_TRUE(dao->isSchemaReady());
  EXPECT_EQ(dao->getBookshelfCount(), 1);
}

}  // namespace
