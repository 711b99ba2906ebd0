// `DownloadDAO`: the data-access object of download.db, the file that lists
// what the member bought and downloaded.  Table download holds one row per
// downloadable file, table book an item's shelf entry, and tables series and
// serial the entries of series, volume groups and serials; every query reads
// them joined into the records of library_records.h.
//
// The shelf and the reader's library module open the same file: every
// operation holds the cross-process "DownloadDAO mutex" while it runs, and
// never while it waits for another program's hold of the file (see
// runBatch), so the other programs' reads and writes go on meanwhile.
// Operations report failure only by their results: finds give an empty
// holder or list, counts 0, inserts the id −1.  Every value is bound; sort orders come only from
// the fixed sort table, looked up by the option's index.
//
// The member and order numbers of table download are stored enciphered
// (AES-128 ECB with PKCS #7 padding, Base64 text) under the user's "columns"
// key, so equal numbers are stored as equal texts.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cipher/cipher.h"
#include "db/dto_list.h"
#include "db/library_records.h"
#include "db/ref_count.h"
#include "db/sort_order.h"
#include "db/sqlite3_help.h"
#include "platform/sync.h"

class DownloadDAO : public FW::RefCounted<DownloadDAO>, public Sqlite3Help<DownloadDAO> {
 public:
  static constexpr int kVersion = 4;
  static constexpr std::u16string_view kMutexName = u"DownloadDAO mutex";
  // The buffer the column cipher writes into: texts of 512 characters or
  // more do not fit and are stored as NULL.
  static constexpr int kColumnCapacity = 1024;

  // Filter codes of the shelf's book list.
  enum Filter : int32_t {
    kAllBooks = 0,
    kBoughtBooks = 1,
    kTenYearBooks = 2,
    kRentalBooks = 3,
    kSerialBooks = 4,
    kPackageFormatBooks = 5,
    kOtherFormatBooks = 6,
  };

  static FW::RefPtr<DownloadDAO> create(std::u16string path);
  ~DownloadDAO() override;

  // Schema hooks (see sqlite3_help.h).
  static bool onCreate(SQLiteDatabase& db);
  static bool onUpgrade(SQLiteDatabase& db, int storedVersion, int expectedVersion);

  // Runs `body()` as one batch of this file's operations (see
  // Sqlite3Help::runBatch): one connection and one transaction, the
  // "DownloadDAO mutex" held while it runs.  A batch that meets another
  // program's hold (its lock not free, or another program still reading as
  // it commits) is given up whole at once and tried again once the file's
  // write lock is free, waited for with the mutex let go, for as long as a
  // statement of this thread may wait (BusyWait): other programs keep
  // reading and writing the list meanwhile.  `body` may therefore run more
  // than once, so it changes nothing but the file (or starts afresh).  A
  // batch inside a batch runs in it.  True when committed.
  bool runBatch(const std::function<bool()>& body, SQLiteDatabase::Lock transactionLock = SQLiteDatabase::Lock::Write);

  // Column cipher.  Enciphers the text's UTF-16LE bytes into `output`: the
  // byte count, or 0 when the result would not fit or there is no key.
  int32_t encipherColumn(std::u16string_view text, uint8_t* output, int32_t capacity);
  // Deciphers bytes to text; empty when they do not decipher.
  std::u16string decipherColumn(const uint8_t* bytes, int32_t count);
  // The stored form of a text: Base64 of its cipher text, empty when it
  // cannot be enciphered (the column is then NULL).
  std::u16string encipherToText(std::u16string_view text);
  // The text of a stored form; empty when it is damaged.
  std::u16string decipherFromText(std::u16string_view stored);
  // A member number given in braces: one leading "{" and one trailing "}"
  // removed, at most 36 characters kept.
  static std::u16string stripBraces(std::u16string_view text);

  // Table download.
  bool insertDownload(DownloadDTO* record);
  // One transaction; on failure every record's id goes back to −1.
  bool insertDownloadList(const DTOList<DownloadDTO>& records);
  bool updateDownload(DownloadDTO* record);
  bool updateServiceType(int32_t id, int32_t serviceType);
  // Keeps the row's numbers and member data but forgets its file.
  bool resetDownload(DownloadDTO* record);
  bool updateDownloadFile(DownloadDTO* record);
  bool updateLastRead(DownloadDTO* record);
  bool updateSeriesNum(int32_t id, std::u16string_view seriesNum);
  // Moves every row of the old series number to the new one; an empty old
  // number changes nothing.
  bool replaceSeriesNum(std::u16string_view oldSeriesNum, std::u16string_view newSeriesNum);
  bool updateSerialNum(int32_t id, std::u16string_view serialNum);
  bool deleteDownload(int32_t id);
  bool deleteDownloadList(std::span<const int32_t> ids);
  FW::RefPtr<DownloadDTO> selectDownload(int32_t id);
  FW::RefPtr<DownloadDTO> selectDownloadByBookNum(std::u16string_view bookNum, std::u16string_view splitNum,
                                                  std::u16string_view fileType);
  FW::RefPtr<DownloadDTO> selectDownloadBySerialNum(std::u16string_view serialNum, std::u16string_view splitNum,
                                                    std::u16string_view fileType);
  FW::RefPtr<DownloadDTO> selectDownloadByFileName(std::u16string_view path);
  // The id of the book file's download row, found by its serial number when
  // `serial`, else by its book number: 0 when there is none, nothing when
  // the list could not be read.
  std::optional<int32_t> selectDownloadIdOfBookFile(std::u16string_view number, std::u16string_view splitNum,
                                                    std::u16string_view fileType, bool serial);
  // Rows naming a file that no book row, series entry or serial entry uses.
  DTOListPtr<DownloadDTO> selectFileRowsWithoutEntry();
  // How many of the rows `ids` stand; nothing when the list could not be read.
  std::optional<int32_t> countDownloadsOf(std::span<const int32_t> ids);
  // The file every row names; nothing when the list could not be read.
  std::optional<std::vector<std::u16string>> selectFileNames();
  // Rows read at least once that still name a file.
  int32_t getRecentReadCount(bool adultAllowed);
  DTOListPtr<DownloadDTO> selectRecentReadList(int32_t limit, bool adultAllowed);

  // Table book.
  bool insertBook(BookDTO* book);
  bool insertBookList(const DTOList<BookDTO>& books);
  bool updateBook(BookDTO* book);
  bool updateBookType(int32_t bookId, int32_t bookType);
  bool updateFileCount(int32_t bookId, int32_t count);
  bool updateBookDownloadId(int32_t bookId, int32_t downloadId);
  bool deleteBookByDownloadId(int32_t downloadId);
  bool deleteBookByDownloadIdList(std::span<const int32_t> downloadIds);
  bool replaceBookshelfId(int32_t oldShelfId, int32_t newShelfId);
  bool moveBooksToBookshelf(int32_t shelfId, std::span<const int32_t> downloadIds);
  // The books on no shelf (shelf 0, or one not among `shelfIds`, the
  // shelves that exist): −1 when they could not be counted.
  int32_t countBooksOffBookshelves(std::span<const int32_t> shelfIds);
  // Moves those books to shelf `toShelfId`: the number moved, −1 when the
  // write failed.  No shelf given leaves every book where it is.
  int32_t moveBooksOffMissingBookshelves(std::span<const int32_t> shelfIds, int32_t toShelfId);
  bool deleteBooksOfBookshelf(int32_t shelfId);
  int32_t getAllBookCount();
  int32_t getBookCount(int32_t shelfId, bool adultAllowed);
  // Pages: an offset below 1 means 0, a limit below 1 means 10.  Ties are
  // ordered by title, ignoring case, then by the book's row id.
  DTOListPtr<BookDTO> selectAllBookList(const SortOption& sort, const SortDirection& direction, int32_t offset,
                                        int32_t limit);
  DTOListPtr<BookDTO> selectBookList(int32_t shelfId, int32_t filter, bool adultAllowed, const SortOption& sort,
                                     const SortDirection& direction, int32_t offset, int32_t limit);
  // The row ids of every book selectBookList lists, in its order: one
  // narrow query whose length is the list's count.
  std::vector<int32_t> selectBookIdList(int32_t shelfId, int32_t filter, bool adultAllowed, const SortOption& sort,
                                        const SortDirection& direction);
  // The books of `bookIds`, in that order; ids without a book are left out.
  // Null when none is found.
  DTOListPtr<BookDTO> selectBooksByIds(std::span<const int32_t> bookIds);
  // Runs on a connection the caller opened and holds (with the mutex).
  FW::RefPtr<BookDTO> selectLastReadBookOfShelf(int32_t shelfId, SQLiteDatabase& db);
  // Title, author or publisher containing the text literally (ASCII case
  // ignored); the empty text matches every book.
  int32_t getSearchCount(std::u16string_view text);
  DTOListPtr<BookDTO> searchBookList(std::u16string_view text, const SortOption& sort, const SortDirection& direction,
                                     int32_t offset, int32_t limit);
  // The row ids of every book searchBookList lists, in its order.
  std::vector<int32_t> searchBookIdList(std::u16string_view text, const SortOption& sort,
                                        const SortDirection& direction);
  FW::RefPtr<BookDTO> selectBookById(int32_t bookId);
  FW::RefPtr<BookDTO> selectBookByDownloadId(int32_t downloadId);
  FW::RefPtr<BookDTO> selectBookByBookNum(std::u16string_view bookNum);
  FW::RefPtr<BookDTO> selectBookByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                           std::u16string_view fileType);
  FW::RefPtr<BookDTO> selectBookBySeriesNum(std::u16string_view seriesNum);
  FW::RefPtr<BookDTO> selectBookBySerialNum(std::u16string_view serialNum);

  // Table serial.
  bool insertSerial(SerialDTO* entry);
  bool insertSerialList(const DTOList<SerialDTO>& entries);
  bool updateSerialDownloadId(int32_t serialId, int32_t downloadId);
  bool deleteSerialByDownloadId(int32_t downloadId);
  bool deleteSerialList(std::span<const int32_t> downloadIds);
  int32_t getSerialCount(std::u16string_view serialNum);
  FW::RefPtr<SerialDTO> selectSerialByDownloadId(int32_t downloadId);
  DTOListPtr<SerialDTO> selectSerialsBySerialNum(std::u16string_view serialNum);
  DTOListPtr<SerialDTO> selectSerialList(std::u16string_view serialNum, const SortOption& sort,
                                         const SortDirection& direction);
  FW::RefPtr<SerialDTO> selectSerialByFile(std::u16string_view serialNum, std::u16string_view splitNum,
                                           std::u16string_view fileType);
  FW::RefPtr<SerialDTO> selectSerialByCount(std::u16string_view serialNum, int32_t count, std::u16string_view fileType);

  // Table series.
  bool insertSeries(SeriesDTO* entry);
  bool insertSeriesList(const DTOList<SeriesDTO>& entries);
  bool updateSeriesDownloadId(int32_t seriesId, int32_t downloadId);
  bool deleteSeriesByDownloadId(int32_t downloadId);
  bool deleteSeriesList(std::span<const int32_t> downloadIds);
  int32_t getSeriesCount(std::u16string_view seriesNum);
  int32_t getSeriesCountByBookNum(std::u16string_view bookNum);
  FW::RefPtr<SeriesDTO> selectSeriesByDownloadId(int32_t downloadId);
  DTOListPtr<SeriesDTO> selectSeriesBySeriesNum(std::u16string_view seriesNum);
  DTOListPtr<SeriesDTO> selectSeriesList(std::u16string_view seriesNum, const SortOption& sort,
                                         const SortDirection& direction);
  // Matches on the book number.
  FW::RefPtr<SeriesDTO> selectSeriesByFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                           std::u16string_view fileType);
  DTOListPtr<SeriesDTO> selectSeriesByBookNum(std::u16string_view bookNum);
  DTOListPtr<SeriesDTO> selectSeriesListByBookNum(std::u16string_view bookNum, const SortOption& sort,
                                                  const SortDirection& direction);
  DTOListPtr<SeriesDTO> selectSeriesByCount(std::u16string_view seriesNum, int32_t count);

 private:
  explicit DownloadDAO(std::u16string path);

  // One operation under the cross-process mutex, waiting out another
  // program's hold as a batch does.
  template <class Body>
  auto run(Body&& body) {
    if constexpr (std::is_void_v<std::invoke_result_t<Body&, SQLiteDatabase&>>) {
      waitingOutHolds([&] {
        runOperation(body);
        return true;
      });
    } else {
      return waitingOutHolds([&] { return runOperation(body); });
    }
  }

  // How far a wait for another program's hold has gone.
  struct HoldWait {
    std::optional<std::chrono::steady_clock::time_point> deadline;
    bool lockWasFree = false;
  };
  // Runs `attempt` under the mutex with no wait for another program's hold:
  // one that met a hold is made again after the next waitOutHold, until it
  // meets none or the wait is over; its result is the last attempt's.
  // Inside a batch of this thread it runs once, in the batch.
  template <class Attempt>
  auto waitingOutHolds(Attempt&& attempt) {
    if (inBatch()) {
      std::lock_guard lock(mutex_);
      return attempt();
    }
    // A failure noted before is kept unless an attempt notes its own.
    const SQLiteFailureNote before = currentSQLiteFailure();
    HoldWait wait;
    for (;;) {
      forgetSQLiteFailure();
      auto result = [&] {
        std::lock_guard lock(mutex_);
        const BusyWait noWait(0, BusyWait::HeldMemory::Ignored);
        return attempt();
      }();
      const SQLiteFailure failure = lastSQLiteFailure();
      if (failure == SQLiteFailure::None) restoreSQLiteFailure(before);
      if (failure != SQLiteFailure::Busy || !waitOutHold(wait)) return result;
    }
  }
  // Waits, with the mutex let go, until the file's write lock is free or
  // the wait that began at the first call is over: whether to try again.
  bool waitOutHold(HoldWait& wait);

  // Row readers; they decipher the member and order numbers.
  FW::RefPtr<DownloadDTO> downloadFromRow(const SQLiteResultSet& row);
  FW::RefPtr<BookDTO> bookFromRow(const SQLiteResultSet& row);
  FW::RefPtr<SerialDTO> serialFromRow(const SQLiteResultSet& row);
  FW::RefPtr<SeriesDTO> seriesFromRow(const SQLiteResultSet& row);
  // The download columns that every joined row carries from `first` on.
  void readDownloadColumns(const SQLiteResultSet& row, int first, DownloadDTO& record);
  int32_t decipherOrderNum(std::u16string_view stored);
  // Binds the values of an insert or update of table download (without
  // the row id) and writes the cipher texts into the record.
  void bindDownloadValues(SQLiteStatement& statement, DownloadDTO& record, bool withReadColumns);

  // Runs a query whose values `bind` binds and reads its rows.
  using BindValues = std::function<void(SQLiteStatement&)>;
  DTOListPtr<DownloadDTO> selectDownloads(std::u16string_view sql, const BindValues& bind);
  DTOListPtr<BookDTO> selectBooks(SQLiteDatabase& db, std::u16string_view sql, const BindValues& bind);
  DTOListPtr<BookDTO> selectBooks(std::u16string_view sql, const BindValues& bind);
  DTOListPtr<SerialDTO> selectSerials(std::u16string_view sql, const BindValues& bind);
  DTOListPtr<SeriesDTO> selectSeriesRows(std::u16string_view sql, const BindValues& bind);
  // The first column of every row, as ids.
  std::vector<int32_t> selectIds(std::u16string_view sql, const BindValues& bind);

  FW::RefPtr<Crypt::Cipher> cipher_;
  FW::RefPtr<Crypt::Key> key_;  // empty when the user's key file cannot be made
  lumeno::NamedMutex mutex_{kMutexName};
};
