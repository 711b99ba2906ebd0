#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "db/sqlite.h"
#include "db_test_support.h"
#include "platform/paths.h"
#include "testing/held_sqlite_file.h"

namespace {

class SQLiteWrapper : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db->open());
    ASSERT_TRUE(db->execSQL(u"create table t (id integer primary key, name text unique, amount real)"));
  }
  void TearDown() override { db->close(); }

  std::vector<std::u16string> names(std::u16string_view sql) {
    std::vector<std::u16string> result;
    SQLiteResultSet* rows = db->rawQuery(sql);
    for (bool more = rows->moveToFirst(); more; more = rows->moveToNext()) result.push_back(rows->getString(0));
    return result;
  }
  int32_t count() { return db->compileStatement(u"select count(*) from t")->simpleQueryForLong(); }

  lumeno::testing::ScratchFolder scratch;
  FW::RefPtr<SQLiteDatabase> db = SQLiteDatabase::create(dbtest::databasePath(scratch));
};

TEST_F(SQLiteWrapper, BindsAndReadsBackTextsNumbersAndNulls) {
  SQLiteStatement* insert = db->compileStatement(u"insert into t (name, amount) values (?, ?)");
  const std::u16string tricky = u"it's 50% _off_ \\ \"quoted\" 한글 😀";
  insert->bindString(1, std::u16string(tricky));  // a temporary: the text is copied
  insert->bindDouble(2, 2.5);
  EXPECT_EQ(insert->executeInsert(), 1);
  insert->clearBindings();
  insert->bindNull(1);
  insert->bindFloat(2, 0.25f);
  EXPECT_EQ(insert->executeInsert(), 2);

  SQLiteResultSet* rows = db->rawQuery(u"select name, amount, id from t order by id");
  ASSERT_EQ(rows->getColumnCount(), 3);
  EXPECT_EQ(rows->getColumnName(1), u"amount");
  EXPECT_EQ(rows->getColumnIndex(u"id"), 2);
  EXPECT_EQ(rows->getColumnIndex(u"ID"), -1);  // names match exactly
  ASSERT_TRUE(rows->moveToFirst());
  EXPECT_EQ(rows->getPosition(), 0);
  EXPECT_EQ(rows->getString(0), tricky);
  EXPECT_DOUBLE_EQ(rows->getDouble(1), 2.5);
  ASSERT_TRUE(rows->moveToNext());
  EXPECT_EQ(rows->getString(0), u"");  // NULL reads as empty text and 0
  EXPECT_EQ(rows->getInt(0), 0);
  EXPECT_FLOAT_EQ(rows->getFloat(1), 0.25f);
  EXPECT_EQ(rows->getInt64(2), 2);
  EXPECT_FALSE(rows->moveToNext());
  EXPECT_EQ(rows->getLastCode(), SQLITE_DONE);

  EXPECT_TRUE(rows->reset());
  EXPECT_EQ(rows->getPosition(), -1);
  EXPECT_TRUE(rows->moveToFirst());
}

// The member's library is the user's alone: a new file and its journal are
// made 0600, and an older file others could read is closed to them.
TEST_F(SQLiteWrapper, TheDatabaseFileIsTheUsersAlone) {
  const auto modeOf = [](const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0u;
  };
  const std::filesystem::path file = lumeno::toNativePath(dbtest::databasePath(scratch));
  EXPECT_EQ(modeOf(file), 0600u);
  ASSERT_TRUE(db->beginTransaction());
  ASSERT_TRUE(db->execSQL(u"insert into t (name) values ('kept')"));
  EXPECT_EQ(modeOf(file.string() + "-journal"), 0600u);
  db->setTransactionSuccessful();
  db->endTransaction();
  db->close();

  ::chmod(file.c_str(), 0644);
  ASSERT_TRUE(db->open());
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(count(), 1);
}

// A database name planted as a symbolic link is refused: the file it points
// at is neither opened as the library nor has its mode changed.
TEST_F(SQLiteWrapper, NeverOpensADatabaseThroughALink) {
  const std::filesystem::path target = scratch.path() / "target.txt";
  const std::filesystem::path link = scratch.path() / "linked.db";
  lumeno::testing::writeFile(target, "someone else's file\n");
  ::chmod(target.c_str(), 0644);
  std::filesystem::create_symlink(target, link);

  ::testing::internal::CaptureStderr();
  auto linked = SQLiteDatabase::create(lumeno::fromNativePath(link));
  EXPECT_FALSE(linked->open());
  ::testing::internal::GetCapturedStderr();
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  EXPECT_EQ(lumeno::testing::readFile(target), "someone else's file\n");
}

TEST_F(SQLiteWrapper, MoveToFirstOnlyFromBeforeTheFirstRow) {
  SQLiteResultSet* empty = db->rawQuery(u"select * from t");
  EXPECT_FALSE(empty->moveToFirst());
  EXPECT_EQ(empty->getPosition(), -1);

  db->execSQL(u"insert into t (name) values ('a'), ('b')");
  SQLiteResultSet* rows = db->rawQuery(u"select name from t order by name");
  ASSERT_TRUE(rows->moveToFirst());
  EXPECT_FALSE(rows->moveToFirst());  // no second step: still on the first row
  EXPECT_EQ(rows->getString(0), u"a");
  EXPECT_EQ(rows->getPosition(), 0);
}

TEST_F(SQLiteWrapper, InsertThatInsertsNothingGivesMinusOne) {
  db->execSQL(u"insert into t (name) values ('a')");
  SQLiteStatement* ignored = db->compileStatement(u"insert or ignore into t (name) values ('a')");
  EXPECT_EQ(ignored->executeInsert(), -1);
  EXPECT_EQ(ignored->getLastCode(), SQLITE_DONE);

  SQLiteStatement* refused = db->compileStatement(u"insert into t (name) values ('a')");
  EXPECT_EQ(refused->executeInsert(), -1);
  EXPECT_EQ(refused->getLastCode(), SQLITE_CONSTRAINT);
  EXPECT_NE(refused->getErrorText().find(u"UNIQUE"), std::u16string::npos);
}

TEST_F(SQLiteWrapper, StatementThatDoesNotPrepareFailsEveryCall) {
  SQLiteStatement* broken = db->compileStatement(u"select * from missing_table");
  EXPECT_FALSE(broken->isPrepared());
  EXPECT_NE(broken->getErrorText().find(u"missing_table"), std::u16string::npos);
  broken->bindString(1, u"x");
  broken->clearBindings();
  EXPECT_EQ(broken->executeInsert(), -1);
  EXPECT_EQ(broken->simpleQueryForLong(), 0);
  EXPECT_FALSE(broken->execute());
  SQLiteResultSet* rows = broken->query();
  EXPECT_EQ(rows->getColumnCount(), 0);
  EXPECT_FALSE(rows->moveToFirst());
  EXPECT_EQ(rows->getString(0), u"");
  EXPECT_FALSE(db->execSQL(u"this is not sql"));
}

TEST_F(SQLiteWrapper, OnlyTheFirstStatementOfATextRuns) {
  db->execSQL(u"insert into t (name) values ('first'); insert into t (name) values ('second');");
  EXPECT_EQ(names(u"select name from t"), std::vector<std::u16string>{u"first"});
}

TEST_F(SQLiteWrapper, EndTransactionCommitsOnlyABatchMarkedSuccessful) {
  ASSERT_TRUE(db->beginTransaction());
  EXPECT_TRUE(db->isInTransaction());
  db->execSQL(u"insert into t (name) values ('dropped')");
  EXPECT_FALSE(db->endTransaction());
  EXPECT_FALSE(db->isInTransaction());
  EXPECT_EQ(count(), 0);

  ASSERT_TRUE(db->beginTransaction());
  db->execSQL(u"insert into t (name) values ('kept')");
  db->setTransactionSuccessful();
  EXPECT_TRUE(db->endTransaction());
  EXPECT_EQ(count(), 1);
}

TEST_F(SQLiteWrapper, BeginAndCommitFailuresAreReported) {
  ASSERT_TRUE(db->beginTransaction());
  db->setTransactionSuccessful();
  EXPECT_TRUE(db->endTransaction());
  EXPECT_FALSE(db->endTransaction());  // nothing left to end

  // A deferred foreign key makes COMMIT itself fail; the batch must then be
  // rolled back, not left open.
  db->execSQL(u"pragma foreign_keys = on");
  db->execSQL(u"create table child (parent integer references t(id) deferrable initially deferred)");
  ASSERT_TRUE(db->beginTransaction());
  EXPECT_TRUE(db->execSQL(u"insert into child values (42)"));
  db->setTransactionSuccessful();
  EXPECT_FALSE(db->endTransaction());
  EXPECT_EQ(db->compileStatement(u"select count(*) from child")->simpleQueryForLong(), 0);
  EXPECT_TRUE(db->beginTransaction());  // the connection is usable again
  EXPECT_FALSE(db->endTransaction());
}

TEST_F(SQLiteWrapper, ANestedTransactionIsKeptOrUndoneWithinTheOuterOne) {
  ASSERT_TRUE(db->beginTransaction());
  db->execSQL(u"insert into t (name) values ('outer')");
  ASSERT_TRUE(db->beginTransaction());
  db->execSQL(u"insert into t (name) values ('undone')");
  EXPECT_FALSE(db->endTransaction());  // not marked: only its own row goes
  ASSERT_TRUE(db->beginTransaction());
  db->execSQL(u"insert into t (name) values ('inner')");
  db->setTransactionSuccessful();
  EXPECT_TRUE(db->endTransaction());
  EXPECT_TRUE(db->isInTransaction());
  db->setTransactionSuccessful();
  EXPECT_TRUE(db->endTransaction());
  EXPECT_EQ(names(u"select name from t order by id"), (std::vector<std::u16string>{u"outer", u"inner"}));
}

TEST_F(SQLiteWrapper, AFailedStepKeepsNothingOfTheTransactionButARefusedRowDoesNot) {
  // A row a constraint refuses changes nothing: the rest is kept.
  ASSERT_TRUE(db->beginTransaction());
  db->execSQL(u"insert into t (name) values ('twice')");
  EXPECT_FALSE(db->execSQL(u"insert into t (name) values ('twice')"));
  db->setTransactionSuccessful();
  EXPECT_TRUE(db->endTransaction());
  EXPECT_EQ(count(), 1);

  // Any other failure ends the transaction: later steps are refused and
  // nothing is committed, even when the caller marks it successful.
  ASSERT_TRUE(db->beginTransaction());
  db->execSQL(u"insert into t (name) values ('before')");
  SQLiteStatement* failing = db->compileStatement(u"select abs(-9223372036854775807 - 1)");  // integer overflow
  EXPECT_FALSE(failing->execute());
  EXPECT_FALSE(db->execSQL(u"insert into t (name) values ('after')"));
  db->setTransactionSuccessful();
  EXPECT_FALSE(db->endTransaction());
  EXPECT_EQ(names(u"select name from t order by id"), std::vector<std::u16string>{u"twice"});
  EXPECT_TRUE(db->execSQL(u"insert into t (name) values ('usable again')"));
}

TEST_F(SQLiteWrapper, CompilingTheSameTextAgainReusesTheStatementReset) {
  SQLiteStatement* insert = db->compileStatement(u"insert into t (name) values (?)");
  insert->bindString(1, u"one");
  ASSERT_NE(insert->executeInsert(), -1);
  SQLiteStatement* again = db->compileStatement(u"insert into t (name) values (?)");
  EXPECT_EQ(again, insert);
  EXPECT_NE(again->executeInsert(), -1);  // bindings cleared: a NULL name
  EXPECT_EQ(names(u"select ifnull(name, '-') from t order by id"), (std::vector<std::u16string>{u"one", u"-"}));
  // A statement its user closed is compiled afresh.
  again->close();
  SQLiteStatement* fresh = db->compileStatement(u"insert into t (name) values (?)");
  EXPECT_TRUE(fresh->isPrepared());
  fresh->bindString(1, u"three");
  EXPECT_NE(fresh->executeInsert(), -1);
  EXPECT_EQ(count(), 3);
}

// A write transaction keeps other writers out, never readers: another
// connection reads what was committed before it, at once, and the change
// once it is committed.
TEST_F(SQLiteWrapper, AWriteTransactionLeavesOtherConnectionsReading) {
  ASSERT_TRUE(db->execSQL(u"insert into t (name) values ('first')"));
  auto other = SQLiteDatabase::create(db->getPath());
  ASSERT_TRUE(other->open());
  ASSERT_TRUE(other->beginTransaction());
  ASSERT_TRUE(other->execSQL(u"insert into t (name) values ('late')"));
  {
    BusyWait noWait(0);  // a read that had to wait for the writer fails instead
    db->applyBusyWait();
    EXPECT_EQ(count(), 1);
  }
  db->applyBusyWait();
  db->resetStatements();  // the read's lock goes, so the commit need not wait
  other->setTransactionSuccessful();
  EXPECT_TRUE(other->endTransaction());
  EXPECT_EQ(count(), 2);
  other->close();
}

// Another program holds the file: the person waits for it once.  The
// statement that found it held after its short wait leaves every later
// statement on that file, on any thread of the process, failing at once,
// until one reaches the file again; a statement that succeeds without
// reaching it (a pragma that only sets an option) does not end that.  The
// open itself does not wait (its page cache's pragma, which reads the
// schema, leaves a held file to the statements).
TEST_F(SQLiteWrapper, AFileFoundHeldIsWaitedForOnceByEveryThreadUntilAStatementReachesIt) {
  constexpr int kShortWaitMs = 200;
  db->close();
  lumeno::testing::HeldSqliteFile holder(lumeno::toNativePath(db->getPath()),
                                         lumeno::testing::HeldSqliteFile::Hold::Exclusive);
  ASSERT_TRUE(holder.held());
  const BusyWait shortWait(kShortWaitMs);
  int waitSteps = 0;
  {
    // Asked at every step of a wait for the hold.
    const BusyWait::EndedWhen countsTheWait([&] {
      ++waitSteps;
      return false;
    });
    ASSERT_TRUE(db->open());
  }
  EXPECT_EQ(waitSteps, 0) << "the open waited for the hold";
  EXPECT_FALSE(db->compileStatement(u"select count(*) from t")->isPrepared());  // the one wait
  EXPECT_EQ(db->busyTimeoutMs(), kShortWaitMs) << "the first statement did not wait its moment";
  EXPECT_FALSE(db->compileStatement(u"select name from t where name = ''")->isPrepared());
  EXPECT_EQ(db->busyTimeoutMs(), 0) << "the statement after the finding waited";
  EXPECT_TRUE(db->execSQL(u"pragma encoding = \"UTF-16le\""));
  EXPECT_FALSE(db->beginTransaction(SQLiteDatabase::Lock::Exclusive));
  EXPECT_EQ(db->busyTimeoutMs(), 0) << "a pragma that did not reach the file ended the memory";
  const int otherThreadWait = std::async(std::launch::async, [path = db->getPath()] {
                                const BusyWait itsShortWait(kShortWaitMs);
                                auto other = SQLiteDatabase::create(path);
                                other->open();
                                other->compileStatement(u"select count(*) from t");
                                const int wait = other->busyTimeoutMs();
                                other->close();
                                return wait;
                              }).get();
  EXPECT_EQ(otherThreadWait, 0) << "another thread of the process waited again";

  holder.release();
  EXPECT_EQ(count(), 0);
  db->compileStatement(u"select name from t");
  EXPECT_EQ(db->busyTimeoutMs(), kShortWaitMs) << "a read that reached the file did not end the memory";
}

// A thread of its own that tries again and again (a moment each time)
// finds the file held without telling the window: the window's statements
// still wait their moment for the hold.
TEST_F(SQLiteWrapper, AThreadsOwnShortTriesLeaveTheWindowItsWait) {
  constexpr int kShortWaitMs = 200;
  lumeno::testing::HeldSqliteFile holder(lumeno::toNativePath(db->getPath()),
                                         lumeno::testing::HeldSqliteFile::Hold::Exclusive);
  ASSERT_TRUE(holder.held());
  const bool triedHeld = std::async(std::launch::async, [path = db->getPath()] {
                           const BusyWait itsTry(10, BusyWait::HeldMemory::Ignored);
                           auto other = SQLiteDatabase::create(path);
                           other->open();
                           forgetSQLiteFailure();
                           const bool prepared = other->compileStatement(u"select count(*) from t")->isPrepared();
                           const bool held = !prepared && lastSQLiteFailure() == SQLiteFailure::Busy;
                           other->close();
                           return held;
                         }).get();
  ASSERT_TRUE(triedHeld);
  const BusyWait shortWait(kShortWaitMs);
  EXPECT_EQ(BusyWait::current(db->handle()), kShortWaitMs);
}

// A writer waits for another writer's transaction rather than failing.
TEST_F(SQLiteWrapper, AnotherWriterWaitsForATransactionInsteadOfFailing) {
  std::promise<void> locked;
  std::thread writer([&] {
    auto other = SQLiteDatabase::create(db->getPath());
    ASSERT_TRUE(other->open());
    ASSERT_TRUE(other->beginTransaction());
    locked.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other->execSQL(u"insert into t (name) values ('late')");
    other->setTransactionSuccessful();
    EXPECT_TRUE(other->endTransaction());
    other->close();
  });
  locked.get_future().wait();
  EXPECT_TRUE(db->execSQL(u"insert into t (name) values ('mine')"));
  writer.join();
  EXPECT_EQ(count(), 2);
}

TEST_F(SQLiteWrapper, CollationStrcmpFoldsOnlyAsciiLetters) {
  SQLiteStatement* insert = db->compileStatement(u"insert into t (name) values (?)");
  for (const char16_t* name : {u"banana", u"Apple", u"가나", u"apple", u"_under", u"Zebra", u"ÄÖ", u"abc"}) {
    insert->clearBindings();
    insert->bindString(1, name);
    ASSERT_NE(insert->executeInsert(), -1);
  }
  // Letters compare as lower case, so "_" (0x5F) comes before them.
  const std::vector<std::u16string> expected = {u"_under", u"abc",   u"Apple", u"apple",
                                                u"banana", u"Zebra", u"ÄÖ",    u"가나"};
  // Equal names keep insertion order through the id tie-break.
  EXPECT_EQ(names(u"select name from t order by name collate strcmp, id"), expected);
}

TEST_F(SQLiteWrapper, CollationStrcmpComparesLongTextsToTheirEnd) {
  const std::u16string later = std::u16string(300, u'x') + u"B";
  const std::u16string earlier = std::u16string(300, u'X') + u"a";
  SQLiteStatement* insert = db->compileStatement(u"insert into t (name) values (?)");
  for (const auto& name : {later, earlier, std::u16string(u"xy")}) {
    insert->clearBindings();
    insert->bindString(1, name);
    ASSERT_NE(insert->executeInsert(), -1);
  }
  const std::vector<std::u16string> expected = {earlier, later, u"xy"};
  EXPECT_EQ(names(u"select name from t order by name collate strcmp"), expected);
}

TEST(SQLiteWrapperConnection, OpenFailureAndClosedDatabaseFailQuietly) {
  lumeno::testing::ScratchFolder scratch;
  auto missingFolder = SQLiteDatabase::create(dbtest::databasePath(scratch, u"no/such/folder/x.db"));
  EXPECT_FALSE(missingFolder->open());
  EXPECT_FALSE(missingFolder->isOpen());
  SQLiteStatement* statement = missingFolder->compileStatement(u"select 1");
  EXPECT_EQ(statement->getLastCode(), SQLITE_MISUSE);
  EXPECT_EQ(statement->simpleQueryForLong(), 0);
  EXPECT_FALSE(missingFolder->rawQuery(u"select 1")->moveToFirst());
  EXPECT_FALSE(missingFolder->beginTransaction());
  missingFolder->close();
  missingFolder->close();  // closing twice is harmless

  auto db = SQLiteDatabase::create(dbtest::databasePath(scratch));
  ASSERT_TRUE(db->open());
  ASSERT_TRUE(db->rawQuery(u"select 1")->moveToFirst());
  db->close();              // finalizes the statement and breaks the statement/result-set cycle
  ASSERT_TRUE(db->open());  // a closed database opens again
  EXPECT_EQ(db->compileStatement(u"select 7")->simpleQueryForLong(), 7);
  db->close();
}

}  // namespace
