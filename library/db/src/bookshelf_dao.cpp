// Reads and writes table bookshelf of bookshelf.db.  Every value is bound,
// so names with apostrophes or LIKE wildcards are stored and found as typed.
#include "db/bookshelf.h"

#include "binder.h"
#include "db/schema.h"
#include "db/sqlite.h"
#include "statements.h"

namespace {

// Stores shelves as rows of one table and reads them back as reference-counted objects. Each
// insert, update, delete or select runs inside runOperation, which hands its lambda the open
// database; the lambda compiles a statement, binds values and runs it. Inserts and updates share
// one way of binding, and the selects share one way of reading a row, so both depend on the column
// order id, name, sort.
constexpr char16_t kInsert[] = u"insert into bookshelf (name, sort) values (?, ?)";

// Reads by position, which matches "select *" only while the table keeps the order id, name, sort
// given in onCreate.
FW::RefPtr<BookshelfDTO> readShelf(const SQLiteResultSet& row) {
  auto shelf = BookshelfDTO::create();
  shelf->setId(static_cast<int32_t>(row.getInt64(0)));
  shelf->setName(row.getString(1));
  shelf->setSort(row.getInt(2));
  return shelf;
}

// Binds name and sort; NULL for an empty name, so the NOT NULL column refuses
// a nameless shelf, and NULL for sort 0.
Binder& bindShelf(Binder& binder, const BookshelfDTO& shelf) {
  // A bound NULL is not replaced by the column's default of 1, which applies only when an insert
  // leaves sort out.
  return binder.textOrNull(shelf.getName()).integerOrNull(shelf.getSort());
}

FW::RefPtr<BookshelfDTO> firstShelf(SQLiteDatabase& db, std::u16string_view sql, auto&& bind) {
  SQLiteStatement* statement = db.compileStatement(sql);
  bind(*statement);
  SQLiteResultSet* rows = statement->query();
  // The shelf is filled before the rows are closed, since it is read from the current row. No
  // match gives an empty pointer.
  auto shelf = rows->moveToFirst() ? readShelf(*rows) : FW::RefPtr<BookshelfDTO>();
  rows->close();
  return shelf;
}

}  // namespace

FW::RefPtr<BookshelfDAO> BookshelfDAO::create(std::u16string path) {
  return FW::RefPtr<BookshelfDAO>::adopt(new BookshelfDAO(std::move(path)));
}

bool BookshelfDAO::onCreate(SQLiteDatabase& db) {
  // The table comes first because both indexes need it, and && stops at the first step that fails.
  // The unique index refuses a second shelf of the same name, on insert and on update alike.
  return schema::createUnlessPresent(db, u"bookshelf",
                                     u"create table bookshelf (id integer primary key autoincrement,name varchar(200) "
                                     u"not null,sort integer default 1)") &&
         schema::createUnlessPresent(db, u"ux_bookshelf", u"create unique index ux_bookshelf on bookshelf(name)") &&
         schema::createUnlessPresent(db, u"ix_bookshelf_01", u"create index ix_bookshelf_01 on bookshelf(sort)");
}

bool BookshelfDAO::onUpgrade(SQLiteDatabase&, int, int) { return true; }

bool BookshelfDAO::insertBookshelf(BookshelfDTO* shelf) {
  if (!shelf) return false;
  return runOperation([&](SQLiteDatabase& db) {
    SQLiteStatement* statement = db.compileStatement(kInsert);
    Binder binder(*statement);
    bindShelf(binder, *shelf);
    // The id is stored before it is tested, so a result of -1 also ends up in the caller's shelf.
    shelf->setId(statement->executeInsert());
    return shelf->getId() != -1;
  });
}

bool BookshelfDAO::insertBookshelfList(const DTOList<BookshelfDTO>& shelves) {
  if (shelves.empty()) return false;
  return runOperation([&](SQLiteDatabase& db) {
    return statements::insertAll(
        db, kInsert, shelves,
        [](SQLiteStatement& statement, const BookshelfDTO& shelf) {
          Binder binder(statement);
          bindShelf(binder, shelf);
          return statement.executeInsert();
        },
        [](BookshelfDTO& shelf, int32_t id) { shelf.setId(id); });
  });
}

bool BookshelfDAO::deleteBookshelf(int32_t id) {
  return runOperation([&](SQLiteDatabase& db) {
    SQLiteStatement* statement = db.compileStatement(u"delete from bookshelf where id = ?");
    statement->bindInt64(1, id);
    return statement->execute();
  });
}

bool BookshelfDAO::updateBookshelf(BookshelfDTO* shelf) {
  if (!shelf) return false;
  return runOperation([&](SQLiteDatabase& db) {
    SQLiteStatement* statement = db.compileStatement(u"update bookshelf set name = ?, sort= ? where id = ? ");
    Binder binder(*statement);
    // The id is bound last because its placeholder follows those of name and sort.
    bindShelf(binder, *shelf).integer(shelf->getId());
    return statement->execute();
  });
}

int32_t BookshelfDAO::getBookshelfCount() {
  return runOperation(
      [](SQLiteDatabase& db) { return db.compileStatement(u"select count(*) from bookshelf ")->simpleQueryForLong(); });
}

DTOListPtr<BookshelfDTO> BookshelfDAO::selectBookshelfList(int32_t offset, int32_t limit) {
  return runOperation([&](SQLiteDatabase& db) {
    // Shelves with equal sort are ordered by id, so consecutive pages neither repeat nor skip one
    // while the table is unchanged.
    SQLiteStatement* statement = db.compileStatement(u"select * from bookshelf order by sort, id limit ? offset ?");
    // The limit is placeholder 1 although it is the second argument. Offset -5 with limit 0 reads
    // the first ten shelves.
    statement->bindLong(1, limit < 1 ? 10 : limit);
    statement->bindLong(2, offset < 1 ? 0 : offset);
    return readList<BookshelfDTO>(*statement->query(), readShelf);
  });
}

FW::RefPtr<BookshelfDTO> BookshelfDAO::selectBookshelfByName(std::u16string_view name) {
  if (name.empty()) return {};
  return runOperation([&](SQLiteDatabase& db) {
    return firstShelf(db, u"select * from bookshelf where name = ?",
                      [&](SQLiteStatement& statement) { statement.bindString(1, name); });
  });
}

FW::RefPtr<BookshelfDTO> BookshelfDAO::selectBookshelfById(int32_t id) {
  // Autoincrement ids start at 1, so 0 is answered without a query.
  if (id == 0) return {};
  return runOperation([&](SQLiteDatabase& db) {
    return firstShelf(db, u"select * from bookshelf where id = ?",
                      [&](SQLiteStatement& statement) { statement.bindInt64(1, id); });
  });
}
