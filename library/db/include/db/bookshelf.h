// The user's named shelves: `BookshelfDTO` is one row of table bookshelf in
// bookshelf.db, `BookshelfDAO` reads and writes the table.  Rules that span
// files (unique names before inserting, a shelf's books) belong to the
// library facade above.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "db/dto_list.h"
#include "db/ref_count.h"
#include "db/sqlite3_help.h"

class BookshelfDTO : public FW::RefCounted<BookshelfDTO> {
 public:
  static FW::RefPtr<BookshelfDTO> create() { return FW::RefPtr<BookshelfDTO>::adopt(new BookshelfDTO); }

  int32_t getId() const { return id_; }
  void setId(int32_t id) { id_ = id; }
  const std::u16string& getName() const { return name_; }
  void setName(std::u16string name) { name_ = std::move(name); }
  int32_t getSort() const { return sort_; }
  void setSort(int32_t sort) { sort_ = sort; }
  // Not stored: the number of books the library view shows beside the name.
  int32_t getBookCount() const { return bookCount_; }
  void setBookCount(int32_t count) { bookCount_ = count; }

 private:
  BookshelfDTO() = default;
  int32_t id_ = 0;  // 0 until stored, −1 after a failed insert
  std::u16string name_;
  int32_t sort_ = 0;
  int32_t bookCount_ = 0;
};

class BookshelfDAO : public FW::RefCounted<BookshelfDAO>, public Sqlite3Help<BookshelfDAO> {
 public:
  static constexpr int kVersion = 1;
  // What a damaged file's still readable rows are carried into the new one from.
  static constexpr const char* kSalvagedTables[] = {"bookshelf"};
  static FW::RefPtr<BookshelfDAO> create(std::u16string path);

  // Schema hooks (see sqlite3_help.h).
  static bool onCreate(SQLiteDatabase& db);
  static bool onUpgrade(SQLiteDatabase& db, int storedVersion, int expectedVersion);

  // Inserts the shelf (an empty name or sort 0 is stored as NULL) and writes
  // the new id, or −1 when the table refused it, into the record.
  bool insertBookshelf(BookshelfDTO* shelf);
  // All or nothing in one transaction; on failure every record's id is −1.
  bool insertBookshelfList(const DTOList<BookshelfDTO>& shelves);
  bool deleteBookshelf(int32_t id);
  // Runs `body()` as one batch of this file's operations (see
  // Sqlite3Help::runBatch).  True when committed.
  bool runBatch(const std::function<bool()>& body, SQLiteDatabase::Lock lock = SQLiteDatabase::Lock::Write) {
    return Sqlite3Help::runBatch(body, lock);
  }
  bool updateBookshelf(BookshelfDTO* shelf);
  // 0 when the count cannot be read.
  int32_t getBookshelfCount();
  // Ordered by sort (then id); a limit below 1 means 10, an offset below 1 means 0.
  DTOListPtr<BookshelfDTO> selectBookshelfList(int32_t offset, int32_t limit);
  FW::RefPtr<BookshelfDTO> selectBookshelfByName(std::u16string_view name);
  FW::RefPtr<BookshelfDTO> selectBookshelfById(int32_t id);

 private:
  explicit BookshelfDAO(std::u16string path) : Sqlite3Help(std::move(path), kVersion) {}
};
