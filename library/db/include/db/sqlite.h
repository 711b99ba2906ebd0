// The SQLite wrapper: one connection (`SQLiteDatabase`), its prepared
// statements (`SQLiteStatement`) and a forward cursor over a statement's rows
// (`SQLiteResultSet`).  Nothing here throws; failures are return values, with
// SQLite's code and message kept on the object.  Texts are UTF-16.
//
// A database keeps every statement compiled on it until `close`, a statement
// keeps its database and its latest result set, and a result set keeps its
// statement.  `SQLiteDatabase::close` breaks these cycles; raw pointers from
// `compileStatement` and `rawQuery` are valid only until then.  One connection
// is used by one thread at a time (the data-access objects lock around it).
//
// A connection compiles each SQL text once: compiling the same text again
// hands back the same statement, reset and with its bindings cleared, so a
// batch of many operations on one open connection (the library merge) does
// not pay for parsing and planning every time.  A caller therefore finishes
// with a statement before compiling the same text again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/ref_count.h"

struct sqlite3;
struct sqlite3_stmt;

class SQLiteStatement;
class SQLiteResultSet;

// What stopped a write, as far as the person can act on it: the last open,
// prepare or step that failed on this thread since `forgetSQLiteFailure`
// (read it right after the failure, like errno).  Damaged only for what
// SQLite reads as a damaged file (SQLITE_CORRUPT, SQLITE_NOTADB): a held
// file, a disk error or a failed open is no damage and never recovered.
enum class SQLiteFailure { None, FullDisk, NotWritable, Busy, Damaged, Other };
SQLiteFailure lastSQLiteFailure();
void forgetSQLiteFailure();
// Kept by the wrapper: SQLite's code and the system's errno behind it.
void noteSQLiteFailure(int code, int systemErrno);
// This thread's failure as it stands, to be put back after a step whose
// own failure is not the caller's to read (a step tried again, a check
// made on the way).
struct SQLiteFailureNote {
  int code = 0;
  int systemErrno = 0;
};
SQLiteFailureNote currentSQLiteFailure();
void restoreSQLiteFailure(SQLiteFailureNote note);

// How long statements of this thread wait for another connection's lock,
// while a `BusyWait` lives on it: a thread that must answer the person
// (a window's thread, a book's open) waits a short time once, and not at
// all on a file this process found held by its last wait (within
// `kHeldMemoryMs`, on any thread), so an open waits once however many
// statements, checks and threads it runs on that file.  A statement that
// reads or writes the file ends that memory: the file is free again, and
// the next time it is found held is worth a wait.
// Without one, the connection's full busy time-out.  A thread of its own
// that tries again and again (the kept note changes' writer) waits its own
// moment at every try, the memory left out (HeldMemory::Ignored): its
// findings neither spare it a wait nor spare the others theirs.
class BusyWait {
 public:
  static constexpr int kHeldMemoryMs = 1000;
  // The wait of a thread that must answer the person: a moment.
  static constexpr int kWindowWaitMs = 250;
  enum class HeldMemory { Used, Ignored };
  explicit BusyWait(int waitMs, HeldMemory memory = HeldMemory::Used);
  ~BusyWait();
  BusyWait(const BusyWait&) = delete;
  BusyWait& operator=(const BusyWait&) = delete;
  // The wait a statement of this thread on the connection's file may make
  // now, in milliseconds.
  static int current(sqlite3* db);
  // Gives the connection a wait of `waitMs` for this thread's statements:
  // SQLite's busy time-out, or while an `EndedWhen` lives on this thread
  // the same wait in short sleeps that end once its stop is asked.
  static void set(sqlite3* db, int waitMs);
  // Whether an `EndedWhen` lives on this thread.
  static bool endable();

  // While one lives, this thread's waits for another connection's lock end
  // as soon as `stopped` answers true: the statement then fails as on a
  // file held past its wait.  For a thread its owner joins as it ends (an
  // opening made off the window's thread), so that the end never waits on
  // another program.
  class EndedWhen {
   public:
    explicit EndedWhen(std::function<bool()> stopped);
    ~EndedWhen();
    EndedWhen(const EndedWhen&) = delete;
    EndedWhen& operator=(const EndedWhen&) = delete;
    bool stopped() const { return stopped_(); }

   private:
    std::function<bool()> stopped_;
    const EndedWhen* previous_;
  };
  // A statement of this thread found the connection's file held
  // (SQLITE_BUSY), or got through to it.
  static void noteHeld(sqlite3* db);
  static void noteFree(sqlite3* db);
  // One of the two by SQLite's code for a call on the connection whose
  // success read the file (a query run whole); other failures say nothing
  // of a hold.
  static void noteOutcome(sqlite3* db, int code);
  // Only a hold: for a call whose success need not have read the file (a
  // statement compiled against a schema the connection knows already).
  static void noteIfHeld(sqlite3* db, int code);
  // A statement's step: its success tells the file free only when the
  // connection holds a transaction on it after the step (a row being read,
  // a transaction begun); a pragma that only sets an option, a savepoint or
  // an autocommitted statement leaves no proof that it reached the file.
  static void noteStepOutcome(sqlite3* db, int code);

 private:
  int previous_;
  HeldMemory previousMemory_;
};

class SQLiteDatabase : public FW::RefCounted<SQLiteDatabase> {
 public:
  // How long a statement waits for another connection's lock before it
  // fails with SQLITE_BUSY.
  static constexpr int kBusyTimeoutMs = 5000;

  static FW::RefPtr<SQLiteDatabase> create(std::u16string path);
  ~SQLiteDatabase() override;

  // Opens (creating the file when missing), sets the busy time-out and
  // registers the collation "strcmp".  False when the file cannot be opened.
  bool open();
  // Sets the connection's busy time-out to what this thread may wait now
  // (BusyWait::current), and sizes its page cache once; each operation does
  // before its statements, and each statement sets the time-out again (a
  // statement before it may just have found the file held).
  void applyBusyWait();
  // The time-out its statements wait now, in milliseconds.
  int busyTimeoutMs() const { return busyTimeoutMs_; }
  bool isOpen() const { return handle_ != nullptr; }
  // Closes every statement made since `open`, then the connection.
  void close();
  // Resets every statement that is still stepping, so the connection holds
  // no read transaction (and no file lock) until its next statement.
  void resetStatements();

  // Runs the first statement of `sql` once; true when it completed.
  bool execSQL(std::u16string_view sql);
  // The connection's statement for `sql`: compiled on first use, afterwards
  // the same one reset with its bindings cleared.
  SQLiteStatement* compileStatement(std::u16string_view sql);
  SQLiteResultSet* rawQuery(std::u16string_view sql);

  // What a transaction locks: a write transaction ("BEGIN IMMEDIATE")
  // takes the write lock at once and leaves other connections reading
  // until it commits; an exclusive one ("BEGIN EXCLUSIVE", for schema
  // changes) keeps them from reading too.
  enum class Lock { Write, Exclusive };
  // True only when the lock was taken.  Inside a transaction it opens a
  // nested one (a savepoint) instead.
  bool beginTransaction(Lock lock = Lock::Write);
  void setTransactionSuccessful();
  // Commits (or, nested, releases) when the transaction was marked
  // successful and none of its statements failed, otherwise rolls it back.
  // True only when it was kept; a failed commit is rolled back.
  bool endTransaction();

  int getErrorCode() const;
  std::u16string getErrorText() const;
  bool isInTransaction() const { return !transactions_.empty(); }
  const std::u16string& getPath() const { return path_; }
  sqlite3* handle() const { return handle_; }

 private:
  friend class SQLiteStatement;
  friend class SQLiteResultSet;
  explicit SQLiteDatabase(std::u16string path) : path_(std::move(path)) {}

  // A step failed.  Inside a transaction every later step is refused until
  // the outermost transaction ends (rolled back): after some failures SQLite
  // has already rolled the transaction back itself, and the statements that
  // followed would otherwise each be kept on their own.  A row refused by a
  // constraint changes nothing and leaves the transaction usable.
  void noteFailedStep(int code);
  bool refusesSteps() const { return transactionBroken_; }
  // The busy time-out set to BusyWait::current, before each statement.
  void applyStatementWait();

  std::u16string path_;
  sqlite3* handle_ = nullptr;
  int busyTimeoutMs_ = kBusyTimeoutMs;
  bool busyWaitEndable_ = false;
  // The page cache's size is set with the file's schema read; a file held
  // as the connection opened has it set by the next operation.
  bool cacheSized_ = false;
  void sizeCache();
  // Found by the SQL text as given, without copying it first.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>()(text); }
  };
  std::unordered_map<std::u16string, FW::RefPtr<SQLiteStatement>, TextHash, std::equal_to<>> statements_;
  // One "successful" mark per open transaction, outermost first.
  std::vector<bool> transactions_;
  bool transactionBroken_ = false;
};

class SQLiteStatement : public FW::RefCounted<SQLiteStatement> {
 public:
  // Prepares the first statement of `sql` on `database`; on failure the
  // object exists with no SQLite statement and the error kept.
  static FW::RefPtr<SQLiteStatement> create(SQLiteDatabase* database, std::u16string_view sql);
  ~SQLiteStatement() override;

  // Binds use 1-based indexes.  Texts are copied by SQLite.
  void bindLong(int index, int32_t value);
  void bindInt64(int index, int64_t value);
  void bindFloat(int index, float value);
  void bindDouble(int index, double value);
  void bindString(int index, std::u16string_view value);
  void bindNull(int index);
  // Resets the statement and clears its bindings, ready for the next row.
  void clearBindings();

  // One step; true when it ended with SQLITE_DONE or SQLITE_ROW.
  bool execute();
  // One step: the new row id, or −1 when nothing was inserted or it failed.
  int32_t executeInsert();
  // One step: column 0 of the first row, or 0 when there is none.
  int32_t simpleQueryForLong();
  // A new cursor over this statement's rows (replaces the previous one).
  SQLiteResultSet* query();
  void close();

  bool isPrepared() const { return statement_ != nullptr; }
  int getLastCode() const { return lastCode_; }
  const std::u16string& getErrorText() const { return errorText_; }
  sqlite3_stmt* handle() const { return statement_; }

 private:
  friend class SQLiteResultSet;
  SQLiteStatement(SQLiteDatabase* database, std::u16string_view sql);
  // Keeps `code`, and SQLite's message unless the code is a success code.
  void keep(int code);
  int step();

  FW::RefPtr<SQLiteDatabase> database_;
  sqlite3_stmt* statement_ = nullptr;
  FW::RefPtr<SQLiteResultSet> resultSet_;
  int lastCode_ = 0;
  std::u16string errorText_;
};

class SQLiteResultSet : public FW::RefCounted<SQLiteResultSet> {
 public:
  static FW::RefPtr<SQLiteResultSet> create(SQLiteStatement* statement);

  // Only from before the first row: steps to it.
  bool moveToFirst();
  bool moveToNext();
  // Back to before the first row.
  bool reset();

  int32_t getInt(int column) const;
  int64_t getInt64(int column) const;
  double getDouble(int column) const;
  float getFloat(int column) const;
  // SQL NULL reads as the empty text.
  std::u16string getString(int column) const;
  // The same without a copy: valid until the cursor moves.
  std::u16string_view getText(int column) const;
  // The first column named exactly `name`, or −1.
  int getColumnIndex(std::u16string_view name) const;
  std::u16string getColumnName(int column) const;
  int getColumnCount() const { return columnCount_; }
  int getPosition() const { return position_; }
  void close();

  int getLastCode() const { return lastCode_; }
  const std::u16string& getErrorText() const { return errorText_; }

 private:
  explicit SQLiteResultSet(SQLiteStatement* statement);
  bool step();
  sqlite3_stmt* handle() const;

  FW::RefPtr<SQLiteStatement> statement_;
  int columnCount_ = 0;
  int position_ = -1;
  int lastCode_ = 0;
  std::u16string errorText_;
};
