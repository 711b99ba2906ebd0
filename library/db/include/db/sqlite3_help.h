// The frame shared by the data-access classes: a `Sqlite3Help<T>` owns the
// connection object of one database file, brings the file's schema to the
// version that `T` expects, and runs each operation with the connection
// opened for it and closed afterwards.
//
// `T` supplies the schema through two static hooks, each run inside the
// schema transaction and answering whether every statement succeeded:
//   static bool onCreate(SQLiteDatabase& db);
//   static bool onUpgrade(SQLiteDatabase& db, int storedVersion, int expectedVersion);
// The hooks, the version table and the version write form one exclusive
// transaction that commits only when all of it succeeded, so a failed step
// leaves the file exactly as it was and the next start tries again.
#pragma once

#include <mutex>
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
    if (!database_->isOpen() && database_->open() && !schemaReady_) checkSchema();
    return database_.get();
  }

  bool isSchemaReady() const { return schemaReady_; }
  int getVersion() const { return version_; }

 protected:
  // Runs `body(db)` as one operation: the connection lock held, the
  // connection opened before and closed after.  Callers that share the file
  // with other programs take their named mutex around this.
  template <class Body>
  auto runOperation(Body&& body) {
    std::lock_guard lock(connectionMutex_);
    struct CloseAtEnd {
      SQLiteDatabase* db;
      ~CloseAtEnd() { db->close(); }
    } closer{getDatabase()};
    return body(*closer.db);
  }

 private:
  void checkSchema() { schemaReady_ = schema::bringToVersion(*database_, version_, &T::onCreate, &T::onUpgrade); }

  std::mutex connectionMutex_;
  FW::RefPtr<SQLiteDatabase> database_;
  int version_;
  bool schemaReady_ = false;
};
