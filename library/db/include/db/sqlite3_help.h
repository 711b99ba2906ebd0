// The frame shared by the data-access classes: a `Sqlite3Help<T>` owns the
// connection object of one database file, brings the file's schema to the
// version that `T` expects, and runs each operation with the connection
// opened for it and closed afterwards.  A batch keeps the connection open
// with one transaction around many operations of one thread (see runBatch),
// and a hold keeps it open between operations (see holdConnection).
//
// `T` supplies the schema through two static hooks, each run inside the
// schema transaction and answering whether every statement succeeded:
//   static bool onCreate(SQLiteDatabase& db);
//   static bool onUpgrade(SQLiteDatabase& db, int storedVersion, int expectedVersion);
// The hooks, the version table and the version write form one exclusive
// transaction that commits only when all of it succeeded, so a failed step
// leaves the file exactly as it was and the next start tries again.  A
// file already at its version is only read: no lock keeps other programs
// out while the check runs.
//
// A damaged file is recovered before any of these objects is made, in one
// place (library_recovery.h).
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "db/schema.h"
#include "db/sqlite.h"

template <class T>
class Sqlite3Help {
 public:
  Sqlite3Help(std::u16string path, int version)
      : database_(SQLiteDatabase::create(std::move(path))), version_(version) {
    std::lock_guard lock(connectionMutex_);
    if (database_->open()) checkSchema();
    database_->close();
  }
  virtual ~Sqlite3Help() { database_->close(); }
  Sqlite3Help(const Sqlite3Help&) = delete;
  Sqlite3Help& operator=(const Sqlite3Help&) = delete;

  // Opens the connection when it is closed (finishing a schema check that
  // could not run before) and returns it; owned by this object.
  SQLiteDatabase* getDatabase() {
    if (!database_->isOpen() && database_->open() && !schemaReady_ && !schemaFoundHeldAMomentAgo()) {
      // The check is made on the way: what the operation's own statements
      // meet is its failure.
      const SQLiteFailureNote before = currentSQLiteFailure();
      checkSchema();
      restoreSQLiteFailure(before);
    }
    database_->applyBusyWait();
    return database_.get();
  }

  // While a hold is kept the connection stays open between operations, its
  // page cache warm: for a window that reads long lists again and again,
  // where opening a cold connection per query makes the slow cases slow.
  // Between operations it holds no lock, so other programs write as
  // before, and SQLite drops the cache pages their writes made stale.
  // Holds count; the last release closes the connection.
  void holdConnection() {
    std::lock_guard lock(connectionMutex_);
    ++holds_;
  }
  void releaseConnection() {
    std::lock_guard lock(connectionMutex_);
    if (holds_ > 0 && --holds_ == 0 && batchDepth_ == 0) database_->close();
  }

  // Whether this thread runs a batch of this file now (another thread's
  // batch is waited for, as any operation waits for it).
  bool inBatch() {
    std::lock_guard lock(connectionMutex_);
    return batchDepth_ > 0;
  }

  bool isSchemaReady() const { return schemaReady_; }
  int getVersion() const { return version_; }

 protected:
  // Runs `body(db)` as one operation: the connection lock held, the
  // connection opened before and closed after (inside a batch or under a
  // hold it stays open, a held one with every statement reset so no read
  // lock lingers).  Callers that share the file with other programs take
  // their named mutex around this.
  template <class Body>
  auto runOperation(Body&& body) {
    std::lock_guard lock(connectionMutex_);
    struct CloseAtEnd {
      SQLiteDatabase* db;
      bool inBatch;
      bool held;
      ~CloseAtEnd() {
        if (inBatch) return;
        if (held)
          db->resetStatements();
        else
          db->close();
      }
    } closer{getDatabase(), batchDepth_ > 0, holds_ > 0};
    return body(*closer.db);
  }

  // How long a statement of this thread on the file may wait now for
  // another connection's lock (BusyWait::current), in milliseconds.
  int allowedWaitMs() {
    return runOperation([](SQLiteDatabase& db) { return BusyWait::current(db.handle()); });
  }

  // Waits up to `waitMs` until the file's write lock is free and lets it go
  // at once: for a writer that must not hold another lock while another
  // program holds the file.  The wait is made on a connection of its own,
  // so this object's other users (other threads) do not wait behind it
  // either.  Whether the lock was free; a hold that outlasts the wait is
  // remembered as a statement of this thread would remember it (BusyWait).
  bool waitUntilWritable(int waitMs) {
    const FW::RefPtr<SQLiteDatabase> own = SQLiteDatabase::create(database_->getPath());
    bool writable = false;
    {
      const BusyWait waitOfThisCall(waitMs, BusyWait::HeldMemory::Ignored);
      writable = own->open() && own->beginTransaction();
      if (writable) own->endTransaction();  // rolled back: nothing was written
    }
    if (!writable && own->isOpen() && lastSQLiteFailure() == SQLiteFailure::Busy) BusyWait::noteHeld(own->handle());
    own->close();
    if (writable) {
      // The file was free just now: the schema check a hold put off is due.
      std::lock_guard lock(connectionMutex_);
      schemaHeldAt_.reset();
    }
    return writable;
  }

  // Runs `body()` as one batch: every operation it makes on this thread
  // shares one open connection (with its compiled statements) and one
  // write transaction, and other threads wait for the batch to end.  The
  // transaction commits when `body` answers true and no statement in it
  // failed; otherwise nothing of the batch is kept.  True when committed.  A
  // batch inside a batch becomes a nested transaction of the outer one.  An
  // exclusive batch keeps readers out from its start, so that once begun
  // its commit never waits on another connection.
  template <class Body>
  bool runBatch(Body&& body, SQLiteDatabase::Lock transactionLock = SQLiteDatabase::Lock::Write) {
    std::lock_guard lock(connectionMutex_);
    SQLiteDatabase* db = getDatabase();
    struct Depth {
      Sqlite3Help& owner;
      explicit Depth(Sqlite3Help& help) : owner(help) { ++owner.batchDepth_; }
      ~Depth() {
        if (--owner.batchDepth_ == 0 && owner.holds_ == 0) owner.database_->close();
      }
    } depth(*this);
    if (!db->beginTransaction(transactionLock)) return false;
    if (body()) db->setTransactionSuccessful();
    return db->endTransaction();
  }

 private:
  void checkSchema() {
    schemaReady_ = schema::bringToVersion(*database_, version_, &T::onCreate, &T::onUpgrade);
    if (!schemaReady_ && lastSQLiteFailure() == SQLiteFailure::Busy) schemaHeldAt_ = std::chrono::steady_clock::now();
  }
  // Another program held the file for the last check a moment ago, and
  // holds it still most likely: the reads the file allows meanwhile say
  // nothing of the write the check needs, so trying again now would only
  // wait for the same hold once more (BusyWait's memory is for statements).
  bool schemaFoundHeldAMomentAgo() const {
    return schemaHeldAt_ &&
           std::chrono::steady_clock::now() - *schemaHeldAt_ < std::chrono::milliseconds(BusyWait::kHeldMemoryMs);
  }

  // Recursive: the operations of a batch take it again on the batch's thread.
  std::recursive_mutex connectionMutex_;
  int batchDepth_ = 0;
  int holds_ = 0;
  FW::RefPtr<SQLiteDatabase> database_;
  int version_;
  bool schemaReady_ = false;
  std::optional<std::chrono::steady_clock::time_point> schemaHeldAt_;
};
