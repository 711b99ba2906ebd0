// Table book of download.db: the shelf entries of items, always read joined
// with their download rows.  Besides inserts, updates and deletes it gives
// the shelf its paged, filtered and sorted lists, its counts and its title,
// author and publisher search.  A long list can also be read as its ids in
// order (one narrow query) and then the books of any run of those ids, so a
// window shows the first screen at once and reads the rest later, all of it
// from the one ordering the narrow query fixed.
#include <sqlite3.h>

#include <array>
#include <unordered_map>

#include "binder.h"
#include "db/download_dao.h"
#include "db/sqlite.h"
#include "query_text.h"
#include "statements.h"

namespace {

// Ten columns and ten marks, filled by position: `bindBook` gives the first nine and its caller
// adds file_count as the tenth. A column added here needs its value bound at the same place in
// that sequence.
constexpr char16_t kInsert[] =
    u"insert into book (download_id, bookshelf_id, book_type, title, split_name, author, publisher, order_time, "
    u"expire_time, file_count) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// `bookFromRow` reads these columns by number, so their order is a contract with it: 0 and 1 come
// from book, 2 to 14 are the thirteen download columns, and 15 to 23 come from book again. A
// column put in the middle shifts every index after it.
constexpr char16_t kBookColumns[] =
    u"select b.id, b.download_id, d.service_type, d.user_num, d.order_num, d.book_num, d.series_num, d.serial_num, "
    u"d.split_num, d.file_type, d.file_name, d.download_time, d.last_read_time, d.read_progress, d.adult, "
    u"b.bookshelf_id, b.book_type, b.title, b.split_name, b.author, b.publisher, b.order_time, b.expire_time, "
    u"b.file_count ";
// Ends inside a where clause, so a condition appended to it has to begin with "and". As an inner
// join it leaves out a book whose download row does not exist.
constexpr char16_t kJoin[] = u"from book b, download d where b.download_id = d.id ";
// Tests for 'N' rather than against another value, so a row whose adult column is NULL is held
// back as well.
constexpr char16_t kNotAdult[] = u" and d.adult = 'N' ";
// The row id ends every list order, so equal sort keys still come in one
// fixed order and pages of a list never overlap or leave a book out.
constexpr char16_t kTitleTieBreak[] = u"title COLLATE strcmp, b.id";
// The collation strcmp is not one that SQLite has built in: it has to be registered on the
// connection before a statement naming it can be prepared.
constexpr char16_t kSearchTieBreak[] = u"title,author,publisher COLLATE strcmp, b.id";
// Ids bound into one statement when books are read by id.
constexpr size_t kIdsPerStatement = 500;
// The sort index for which `searchShape` uses the tie-break alone as the whole order.
constexpr int32_t kTitleSortIndex = 3;

// Filter texts by filter code; any other code shows every book.
constexpr std::array<const char16_t*, 7> kFilters = {
    u"",
    u"and b.book_type in (1, 5, 9, 13) ",
    u"and b.book_type in (8, 9, 12, 13) ",
    u"and b.book_type in (4, 5, 12, 13) ",
    u"and b.book_type in (2) ",
    u"and d.service_type & 16777216 = 16777216 ",
    u"and d.service_type & 33554432 = 33554432 ",
};

// The condition goes straight after the join's where clause, so it is either empty or starts with
// "and"; it may also carry its own order by and limit at the end.
std::u16string bookQuery(std::u16string_view condition) {
  return std::u16string(kBookColumns) + kJoin + std::u16string(condition);
}

// A page of books in `order`.  The page's ids are chosen by a narrow query
// first, so the sort of a deep page carries ids rather than whole rows, and
// only the page's rows are read in full (several times faster for a middle
// page of a large shelf).  The condition's values bind first, then the
// limit and the offset.
std::u16string pageQuery(std::u16string_view condition, std::u16string_view order) {
  // The condition stands only in the inner select, so its values are bound once. The order stands
  // twice: the inner one decides which ids make up the page, and the outer one is needed because
  // "in" keeps no order. With limit 20 and offset 40, the inner select picks the 41st to 60th ids
  // and the outer one sorts just those 20 full rows.
  return bookQuery(u"and b.id in (select b.id " + std::u16string(kJoin) + std::u16string(condition) +
                   std::u16string(order) + u" limit ? offset ?) " + std::u16string(order));
}

// The ids of a list, in its order.
std::u16string idQuery(std::u16string_view condition, std::u16string_view order) {
  // Has no limit, so the marks are those of the condition alone. The id is the single column,
  // which is where `selectIds` looks for it.
  return u"select b.id " + std::u16string(kJoin) + std::u16string(condition) + std::u16string(order);
}

// Title, author or publisher containing the text; three patterns to bind.
constexpr char16_t kSearchCondition[] =
    u"title like ? escape '\\' or author like ? escape '\\' or publisher like ? escape '\\'";

// Fills the three marks of `kSearchCondition` with the same pattern. Call it only when the
// statement holds that condition; for an empty text the condition is left out and there are no
// marks to fill.
void bindSearch(Binder& binder, std::u16string_view text) {
  const std::u16string pattern = query_text::containsPattern(text);
  binder.text(pattern).text(pattern).text(pattern);
}

// A list's condition (its values bound by the caller) and order.  The page
// query and the id query of one list are built from the same shape, so
// they list the same books in the same order.
struct ListShape {
  // Begins with "and", or is empty when every joined row belongs to the list.
  std::u16string condition;
  // A whole order by clause ending in the row id, which makes the order total. `pageQuery` relies
  // on that, since it sorts twice and both sorts have to agree.
  std::u16string order;
};

// A shelf's books; the condition binds the shelf id.
ListShape shelfShape(int32_t filter, bool adultAllowed, const SortOption& sort, const SortDirection& direction) {
  // The shelf id is the only mark in this condition; the filter and adult texts added below hold
  // none. A page query therefore binds the shelf id first, the limit second and the offset third.
  ListShape shape{u"and bookshelf_id = ? ", {}};
  // The sign is tested before the cast, since a negative code would turn into a huge index. Filter
  // 3 adds "and b.book_type in (4, 5, 12, 13)"; -1 or 7 falls outside the seven entries and adds
  // nothing, just as 0 adds an empty text.
  if (filter >= 0 && size_t(filter) < kFilters.size()) shape.condition += kFilters[size_t(filter)];
  if (!adultAllowed) shape.condition += kNotAdult;
  // The direction applies to the chosen sort key only; the title and id that break ties stay
  // ascending either way.
  shape.order = u"order by " + query_text::sortExpression(sort, u"b") + u" " +
                std::u16string(query_text::directionText(direction)) + u" , " + kTitleTieBreak;
  return shape;
}

// Books of every shelf found by the text (none to bind when it is empty).
ListShape searchShape(std::u16string_view text, const SortOption& sort, const SortDirection& direction) {
  ListShape shape;
  // The parentheses are needed because "and" binds tighter than "or". Without them, a book found
  // by its author would escape the join condition and be paired with every download row.
  if (!text.empty()) shape.condition = std::u16string(u" and (") + kSearchCondition + u") ";
  // The title order is the tie-break itself, so it ignores the direction.
  shape.order = sort.getIndex() == kTitleSortIndex
                    ? std::u16string(u"order by ") + kSearchTieBreak
                    : u"order by " + query_text::sortExpression(sort, u"b") + u" " +
                          std::u16string(query_text::directionText(direction)) + u", " + kSearchTieBreak;
  return shape;
}

// Binds the nine values shared by both inserts, in the column order of `kInsert`. The binder
// counts its own position, so the caller has to go on with the same binder to reach the tenth
// mark. Empty texts and zero times are stored as NULL, while the ids and the type are stored as
// they are.
void bindBook(Binder& binder, const BookDTO& book) {
  binder.integer(book.getDownloadId())
      .integer(book.getBookshelfId())
      .integer(book.getBookType())
      .textOrNull(book.getTitle())
      .textOrNull(book.getSplitName())
      .textOrNull(book.getAuthor())
      .textOrNull(book.getPublisher())
      .integerOrNull(book.getOrderTime())
      .integerOrNull(book.getExpireTime());
}

}  // namespace

using statements::executeOne;
using statements::firstOf;
using statements::inOneTransaction;

// The counterpart of `kBookColumns`; it fits only rows selected through `bookQuery`.
FW::RefPtr<BookDTO> DownloadDAO::bookFromRow(const SQLiteResultSet& row) {
  auto book = BookDTO::create();
  book->setBookId(row.getInt64(0));
  book->setDownloadId(row.getInt64(1));
  // Starts at column 2 and covers the download columns up to 14, which is why the book's own
  // columns resume at 15.
  readDownloadColumns(row, 2, *book);
  book->setBookshelfId(row.getInt(15));
  book->addBookType(row.getInt(16));
  book->setTitle(row.getString(17));
  book->setSplitName(row.getString(18));
  book->setAuthor(row.getString(19));
  book->setPublisher(row.getString(20));
  book->setOrderTime(row.getInt64(21));
  book->setExpireTime(row.getInt64(22));
  book->setFileCount(row.getInt(23));
  return book;
}

// For callers that already have the database in hand, such as a step inside `run`; the overload
// below enters `run` itself.
DTOListPtr<BookDTO> DownloadDAO::selectBooks(SQLiteDatabase& db, std::u16string_view sql, const BindValues& bind) {
  return statements::selectList<BookDTO>(db, sql, bind,
                                         [this](const SQLiteResultSet& row) { return bookFromRow(row); });
}

DTOListPtr<BookDTO> DownloadDAO::selectBooks(std::u16string_view sql, const BindValues& bind) {
  return run([&](SQLiteDatabase& db) { return selectBooks(db, sql, bind); });
}

// False for a null book. On success the book carries its new row id.
bool DownloadDAO::insertBook(BookDTO* book) {
  if (!book) return false;
  return run([&](SQLiteDatabase& db) {
    SQLiteStatement* statement = db.compileStatement(kInsert);
    Binder binder(*statement);
    bindBook(binder, *book);
    binder.integer(book->getFileCount());
    // The result is stored in the book before it is tested, so a failed insert leaves the book
    // with the id -1.
    book->setBookId(statement->executeInsert());
    return book->getBookId() != -1;
  });
}

// An empty list answers false, the same as a failure, so a caller for whom "nothing to insert" is
// fine has to check that first.
bool DownloadDAO::insertBookList(const DTOList<BookDTO>& books) {
  if (books.empty()) return false;
  return run([&](SQLiteDatabase& db) {
    // The first function binds and inserts one book exactly as `insertBook` does; the second
    // writes the row id it got back into that book.
    return statements::insertAll(
        db, kInsert, books,
        [](SQLiteStatement& statement, const BookDTO& book) {
          Binder binder(statement);
          bindBook(binder, book);
          binder.integer(book.getFileCount());
          return statement.executeInsert();
        },
        [](BookDTO& book, int32_t id) { book.setBookId(id); });
  });
}

// Writes the book table's columns except download_id, which `updateBookDownloadId` changes. The
// download values that the same object carries are not stored here.
bool DownloadDAO::updateBook(BookDTO* book) {
  if (!book) return false;
  return run([&](SQLiteDatabase& db) {
    return executeOne(db,
                      u"update book set bookshelf_id = ?, book_type = ?, title =?, split_name = ?, author = ?, "
                      u"publisher = ?, order_time = ?, expire_time =?, file_count = ? where id = ?",
                      [&](SQLiteStatement& statement) {
                        // The values follow the marks of the statement: nine for the set list,
                        // then the row id for the where clause. As in `bindBook`, empty texts and
                        // zero times become NULL.
                        Binder(statement)
                            .integer(book->getBookshelfId())
                            .integer(book->getBookType())
                            .textOrNull(book->getTitle())
                            .textOrNull(book->getSplitName())
                            .textOrNull(book->getAuthor())
                            .textOrNull(book->getPublisher())
                            .integerOrNull(book->getOrderTime())
                            .integerOrNull(book->getExpireTime())
                            .integer(book->getFileCount())
                            .integer(book->getBookId());
                      });
  });
}

// Replaces the whole type value; nothing is merged with what the row held before.
bool DownloadDAO::updateBookType(int32_t bookId, int32_t bookType) {
  return run([&](SQLiteDatabase& db) {
    return executeOne(db, u"update book set book_type = ? where id = ?",
                      [&](SQLiteStatement& statement) { Binder(statement).integer(bookType).integer(bookId); });
  });
}

bool DownloadDAO::updateFileCount(int32_t bookId, int32_t count) {
  return run([&](SQLiteDatabase& db) {
    return executeOne(db, u"update book set file_count = ? where id = ?",
                      [&](SQLiteStatement& statement) { Binder(statement).integer(count).integer(bookId); });
  });
}

// The new id should name an existing download row, since the joined reads find the book only
// through it.
bool DownloadDAO::updateBookDownloadId(int32_t bookId, int32_t downloadId) {
  return run([&](SQLiteDatabase& db) {
    return executeOne(db, u"update book set download_id = ? where id = ?",
                      [&](SQLiteStatement& statement) { Binder(statement).integer(downloadId).integer(bookId); });
  });
}

// Removes the shelf entry only; the statement does not touch the download row.
bool DownloadDAO::deleteBookByDownloadId(int32_t downloadId) {
  return run([&](SQLiteDatabase& db) {
    return executeOne(db, u"delete from book where download_id = ?",
                      [&](SQLiteStatement& statement) { Binder(statement).integer(downloadId); });
  });
}

// An empty list answers false without opening the database.
bool DownloadDAO::deleteBookByDownloadIdList(std::span<const int32_t> downloadIds) {
  if (downloadIds.empty()) return false;
  return run([&](SQLiteDatabase& db) {
    // One statement text serves every id, bound anew for each, and all the deletions share one
    // transaction.
    return inOneTransaction(db, u"delete from book where download_id = ?", downloadIds,
                            [](SQLiteStatement& statement, int32_t downloadId) {
                              Binder(statement).integer(downloadId);
                              return statement.execute();
                            });
  });
}

// Moves every book of one shelf to another in a single statement.
bool DownloadDAO::replaceBookshelfId(int32_t oldShelfId, int32_t newShelfId) {
  return run([&](SQLiteDatabase& db) {
    return executeOne(db, u"update book set bookshelf_id = ? where  bookshelf_id = ?",
                      [&](SQLiteStatement& statement) { Binder(statement).integer(newShelfId).integer(oldShelfId); });
  });
}

namespace {

// The books on no shelf: shelf 0, or one not among `shelfIds` (not empty).
std::u16string offShelvesCondition(std::span<const int32_t> shelfIds) {
  // Unlike the other conditions it brings its own "where", since its users read or update the book
  // table without the join. The first mark is written unconditionally and the loop adds the rest,
  // so three ids give "not in (?, ?, ?)". An empty span would still leave one mark, so both
  // callers return before getting here.
  std::u16string condition = u"where bookshelf_id = 0 or bookshelf_id not in (?";
  for (size_t i = 1; i < shelfIds.size(); ++i) condition += u", ?";
  return condition + u")";
}

}  // namespace

// Answers 0 when no shelf ids are given and -1 when the count could not be read, so a caller has
// to tell -1 apart from a real count.
int32_t DownloadDAO::countBooksOffBookshelves(std::span<const int32_t> shelfIds) {
  if (shelfIds.empty()) return 0;
  return run([&](SQLiteDatabase& db) {
    // The failure record is cleared before the statement is compiled, so that the test after the
    // query speaks of this count and not of an earlier failure.
    forgetSQLiteFailure();
    SQLiteStatement* statement = db.compileStatement(u"select count(*) from book " + offShelvesCondition(shelfIds));
    if (!statement) return -1;
    Binder binder(*statement);
    for (int32_t id : shelfIds) binder.integer(id);
    const int64_t count = statement->simpleQueryForLong();
    // A count by itself cannot show that the query failed, so the failure record decides whether
    // it is returned.
    return lastSQLiteFailure() == SQLiteFailure::None ? int32_t(count) : -1;
  });
}

// Answers the number of books moved, 0 when no shelf ids are given and -1 on failure. `toShelfId`
// should be one of `shelfIds`; otherwise the moved books still match the condition and are counted
// and moved again the next time.
int32_t DownloadDAO::moveBooksOffMissingBookshelves(std::span<const int32_t> shelfIds, int32_t toShelfId) {
  if (shelfIds.empty()) return 0;
  const std::u16string sql = u"update book set bookshelf_id = ? " + offShelvesCondition(shelfIds);
  return run([&](SQLiteDatabase& db) {
    const bool moved = executeOne(db, sql, [&](SQLiteStatement& statement) {
      Binder binder(statement);
      // The target shelf binds first because the set clause precedes the condition's marks.
      binder.integer(toShelfId);
      for (int32_t id : shelfIds) binder.integer(id);
    });
    // SQLite reports the rows changed by the connection's latest insert, update or delete, so this
    // has to be read before another such statement runs on it.
    return moved ? int32_t(sqlite3_changes(db.handle())) : -1;
  });
}

// The books are named by their download ids, not by their own row ids. An empty list answers
// false.
bool DownloadDAO::moveBooksToBookshelf(int32_t shelfId, std::span<const int32_t> downloadIds) {
  if (downloadIds.empty()) return false;
  return run([&](SQLiteDatabase& db) {
    return inOneTransaction(db, u"update book set bookshelf_id = ? where download_id = ?", downloadIds,
                            [&](SQLiteStatement& statement, int32_t downloadId) {
                              Binder(statement).integer(shelfId).integer(downloadId);
                              return statement.execute();
                            });
  });
}

// Deletes the shelf's entries in book only; the statement leaves their download rows in place.
bool DownloadDAO::deleteBooksOfBookshelf(int32_t shelfId) {
  return run([&](SQLiteDatabase& db) {
    return executeOne(db, u"delete from book where bookshelf_id = ?",
                      [&](SQLiteStatement& statement) { Binder(statement).integer(shelfId); });
  });
}

int32_t DownloadDAO::getAllBookCount() {
  return run(
      [](SQLiteDatabase& db) { return db.compileStatement(u"select count(*) from book")->simpleQueryForLong(); });
}

int32_t DownloadDAO::getBookCount(int32_t shelfId, bool adultAllowed) {
  // The adult mark lives in the download table, so that table is joined only when adult books have
  // to be left out. Both texts hold one mark, the shelf id, so the binding below fits either.
  const char16_t* sql = adultAllowed ? u"select count(*) from book b where b.bookshelf_id = ?"
                                     : u"select count(*) from download d , book b where d.id = b.download_id and "
                                       u"b.bookshelf_id = ? and adult = 'N'";
  return run([&](SQLiteDatabase& db) {
    SQLiteStatement* statement = db.compileStatement(sql);
    Binder(*statement).integer(shelfId);
    return statement->simpleQueryForLong();
  });
}

// A page over every shelf, with neither a type filter nor an adult filter.
DTOListPtr<BookDTO> DownloadDAO::selectAllBookList(const SortOption& sort, const SortDirection& direction,
                                                   int32_t offset, int32_t limit) {
  const std::u16string order = u"order by " + query_text::sortExpression(sort, u"b") + u" " +
                               std::u16string(query_text::directionText(direction)) + u", " + kTitleTieBreak;
  // The condition is empty, so the limit and the offset are the only two marks.
  return selectBooks(pageQuery(u"", order), [&](SQLiteStatement& statement) {
    Binder(statement).integer(query_text::pageLimit(limit)).integer(query_text::pageOffset(offset));
  });
}

// One page of a shelf. It shares `shelfShape` with `selectBookIdList`, so with the same arguments
// an offset here means the same place in that list of ids.
DTOListPtr<BookDTO> DownloadDAO::selectBookList(int32_t shelfId, int32_t filter, bool adultAllowed,
                                                const SortOption& sort, const SortDirection& direction, int32_t offset,
                                                int32_t limit) {
  const ListShape shape = shelfShape(filter, adultAllowed, sort, direction);
  return selectBooks(pageQuery(shape.condition, shape.order), [&](SQLiteStatement& statement) {
    Binder(statement).integer(shelfId).integer(query_text::pageLimit(limit)).integer(query_text::pageOffset(offset));
  });
}

// The narrow half of reading a long list: the ids of the whole shelf list in order, of which any
// run can be handed to `selectBooksByIds`.
std::vector<int32_t> DownloadDAO::selectBookIdList(int32_t shelfId, int32_t filter, bool adultAllowed,
                                                   const SortOption& sort, const SortDirection& direction) {
  const ListShape shape = shelfShape(filter, adultAllowed, sort, direction);
  return selectIds(idQuery(shape.condition, shape.order),
                   [&](SQLiteStatement& statement) { Binder(statement).integer(shelfId); });
}

// Returns the books in the order of `bookIds`, whatever order the database yields them in. An id
// that no longer has a row is skipped, so the result can be shorter than the request; with no ids
// or no match it is a null pointer, not an empty list.
DTOListPtr<BookDTO> DownloadDAO::selectBooksByIds(std::span<const int32_t> bookIds) {
  if (bookIds.empty()) return {};
  std::unordered_map<int32_t, FW::RefPtr<BookDTO>> found;
  run([&](SQLiteDatabase& db) {
    // The map lives outside the function given to `run`, so it is emptied at the start and the
    // result never mixes in rows from an earlier pass.
    found.clear();
    // Reads the ids in parts, which bounds the number of marks in one statement: 1200 ids take
    // three statements, of 500, 500 and 200 marks.
    for (size_t first = 0; first < bookIds.size(); first += kIdsPerStatement) {
      const std::span<const int32_t> part = bookIds.subspan(first, std::min(kIdsPerStatement, bookIds.size() - first));
      std::u16string marks = u"?";
      for (size_t i = 1; i < part.size(); ++i) marks += u",?";
      const DTOListPtr<BookDTO> rows = selectBooks(db, bookQuery(u"and b.id in (" + marks + u")"), [&](SQLiteStatement& statement) {
        Binder binder(statement);
        for (const int32_t id : part) binder.integer(id);
      });
      // A part that yields no list is passed over and the following parts are still read.
      if (!rows) continue;
      for (const auto& book : *rows) found.emplace(book->getBookId(), book);
    }
  });
  DTOListPtr<BookDTO> books;
  // Walks the requested ids to restore their order, which "in" does not keep. For 7, 3, 9 where 3
  // has been deleted, the result is 7 and then 9. An id given twice puts the same book object in
  // the list twice.
  for (const int32_t id : bookIds) {
    const auto book = found.find(id);
    if (book == found.end()) continue;
    if (!books) books = std::make_unique<DTOList<BookDTO>>();
    books->push_back(book->second);
  }
  return books;
}

// Reads column 0 of every row, so the query has to select the id first. No rows give an empty
// vector.
std::vector<int32_t> DownloadDAO::selectIds(std::u16string_view sql, const BindValues& bind) {
  return run([&](SQLiteDatabase& db) {
    std::vector<int32_t> ids;
    SQLiteStatement* statement = db.compileStatement(sql);
    bind(*statement);
    SQLiteResultSet& rows = *statement->query();
    for (bool more = rows.moveToFirst(); more; more = rows.moveToNext()) ids.push_back(rows.getInt(0));
    rows.close();
    return ids;
  });
}

// Takes the caller's database, so it can be one step of a larger piece of work. Books never read
// have a NULL time and are excluded, so a shelf with only such books yields no row.
FW::RefPtr<BookDTO> DownloadDAO::selectLastReadBookOfShelf(int32_t shelfId, SQLiteDatabase& db) {
  return firstOf(selectBooks(
      db, bookQuery(u"and bookshelf_id = ? and last_read_time is not null order by last_read_time desc limit 1"),
      [&](SQLiteStatement& statement) { Binder(statement).integer(shelfId); }));
}

int32_t DownloadDAO::getSearchCount(std::u16string_view text) {
  std::u16string sql = u"select count(*) from book";
  // Here the search condition is the entire where clause, so it needs no parentheses, unlike in
  // `searchShape`. An empty text counts every book.
  if (!text.empty()) sql += std::u16string(u" where ") + kSearchCondition;
  return run([&](SQLiteDatabase& db) {
    SQLiteStatement* statement = db.compileStatement(sql);
    Binder binder(*statement);
    if (!text.empty()) bindSearch(binder, text);
    return statement->simpleQueryForLong();
  });
}

// Searches across all shelves, without a type or adult filter; an empty text lists every book.
DTOListPtr<BookDTO> DownloadDAO::searchBookList(std::u16string_view text, const SortOption& sort,
                                                const SortDirection& direction, int32_t offset, int32_t limit) {
  const ListShape shape = searchShape(text, sort, direction);
  return selectBooks(pageQuery(shape.condition, shape.order), [&](SQLiteStatement& statement) {
    Binder binder(statement);
    // This test has to match the one in `searchShape`. With a text the patterns take marks 1 to 3
    // and the limit and offset 4 and 5; without one, the limit and offset are marks 1 and 2.
    if (!text.empty()) bindSearch(binder, text);
    binder.integer(query_text::pageLimit(limit)).integer(query_text::pageOffset(offset));
  });
}

// The id list that goes with `searchBookList`: the same shape, but without a limit and offset to
// bind.
std::vector<int32_t> DownloadDAO::searchBookIdList(std::u16string_view text, const SortOption& sort,
                                                   const SortDirection& direction) {
  const ListShape shape = searchShape(text, sort, direction);
  return selectIds(idQuery(shape.condition, shape.order), [&](SQLiteStatement& statement) {
    Binder binder(statement);
    if (!text.empty()) bindSearch(binder, text);
  });
}

FW::RefPtr<BookDTO> DownloadDAO::selectBookById(int32_t bookId) {
  return firstOf(
      selectBooks(bookQuery(u"and b.id = ?"), [&](SQLiteStatement& statement) { Binder(statement).integer(bookId); }));
}

FW::RefPtr<BookDTO> DownloadDAO::selectBookByDownloadId(int32_t downloadId) {
  return firstOf(selectBooks(bookQuery(u"and b.download_id = ?"),
                             [&](SQLiteStatement& statement) { Binder(statement).integer(downloadId); }));
}

// Several rows may share a book number; with a limit but no order, which of them is returned is
// not defined.
FW::RefPtr<BookDTO> DownloadDAO::selectBookByBookNum(std::u16string_view bookNum) {
  // The text never varies, so it is put together once, on the first call.
  static const std::u16string sql = bookQuery(u"and book_num = ? limit 1");
  return firstOf(selectBooks(sql, [&](SQLiteStatement& statement) { Binder(statement).text(bookNum); }));
}

// Narrows the book number down to one file by its split number and type. All three are compared
// with "=", which a NULL column never satisfies, so a row with a NULL in one of them is not found
// whatever is passed.
FW::RefPtr<BookDTO> DownloadDAO::selectBookByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                                      std::u16string_view fileType) {
  static const std::u16string sql = bookQuery(u"and book_num = ? and split_num=? and file_type=? limit 1");
  return firstOf(selectBooks(
      sql, [&](SQLiteStatement& statement) { Binder(statement).text(bookNum).text(splitNum).text(fileType); }));
}

// Answers one book of the series, with no promise which; it suits a caller that needs any member
// rather than a particular volume.
FW::RefPtr<BookDTO> DownloadDAO::selectBookBySeriesNum(std::u16string_view seriesNum) {
  static const std::u16string sql = bookQuery(u"and series_num = ? limit 1");
  return firstOf(selectBooks(sql, [&](SQLiteStatement& statement) { Binder(statement).text(seriesNum); }));
}

// As with the series lookup, one book of the serial is returned and no order picks it.
FW::RefPtr<BookDTO> DownloadDAO::selectBookBySerialNum(std::u16string_view serialNum) {
  static const std::u16string sql = bookQuery(u"and serial_num = ? limit 1");
  return firstOf(selectBooks(sql, [&](SQLiteStatement& statement) { Binder(statement).text(serialNum); }));
}
