// `Shelvane`: the one object through which the shelf (and, for the reader,
// the library module) reaches the library.  It makes the library folder,
// opens bookshelf.db, download.db and readinfo.db there, and offers every
// library operation.  Most operations forward to the data-access object of
// the table concerned; the facade itself adds what spans tables or touches
// the disk: deleting items with their book files and group entries, keeping
// a group head's entry count, unique shelf names, the recently read list as
// shelf records, showing a one-volume series as a plain book, registering
// free books, and the file extension of each book-file type.
//
// Book files are deleted only inside the configured book folder or the
// library folder, and only files named by a store number (letters and
// digits), so a damaged row can never empty a folder.
//
// The facade has no lock of its own: each data-access operation takes its
// file's lock, and an operation made of several steps is not atomic, but
// for the deletes of items, whose rows go in one transaction.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/bookshelf.h"
#include "db/bookshelf_delete_record.h"
#include "db/damaged_database.h"
#include "db/download_dao.h"
#include "db/dto_list.h"
#include "db/library_records.h"
#include "db/readinfo.h"
#include "db/ref_count.h"
#include "db/sort_order.h"

// A new record holding only the book file's key: book_num, split_num and file_type.
FW::RefPtr<DownloadDTO> makeBookFileKey(const DownloadDTO& record);

class Shelvane : public FW::RefCounted<Shelvane> {
 public:
  static FW::RefPtr<Shelvane> create() { return FW::RefPtr<Shelvane>::adopt(new Shelvane); }

  // The library files found damaged (library_recovery.h runs first, at
  // construction), each renamed aside and replaced by a new file, whose
  // notice nobody has seen yet.  When the download list was among them, or
  // was found empty, the migration flag is cleared, so the shelf imports
  // the book files on disk again.
  std::vector<std::filesystem::path> damagedFilesSetAside() const;
  // Every such file, with what became of it.
  const std::vector<library_files::DamagedFile>& damagedFiles() const { return damagedFiles_; }
  // Whether the shelves' file was found damaged and made anew (with the
  // shelves that still read) at construction.
  bool bookshelvesMadeAnew() const { return bookshelvesMadeAnew_; }
  // A write of the notes failed: when the notes file is found damaged (or
  // not a regular file any more) under the running program, it is recovered
  // as at a start (library_recovery.h) and true is answered, so the caller
  // makes the write again into the recovered file.  False otherwise (a full
  // disk, a file held by another program), with nothing changed.
  bool recoverDamagedNotes();
  // After that: books on a shelf the file no longer has move to shelf
  // `toShelfId`, so no book points at a shelf that is gone, and the notice
  // says how many.  Does nothing otherwise.
  void moveBooksOffLostBookshelves(int32_t toShelfId);
  // Puts every book on no shelf (shelf 0, or a shelf the shelves' file no
  // longer holds) on shelf `toShelfId`, which must be one of the shelves:
  // the number moved (0 also when `toShelfId` is not among them), or no
  // value when the shelves or the books could not be read or the move not
  // written (lastSQLiteFailure() tells why).  Only a read when no book is
  // off the shelves; the move waits for another program's hold as a batch
  // of the list does (runDownloadBatch).
  std::optional<int32_t> putBooksOnNoShelfOn(int32_t toShelfId);

  // The extension of a book-file type letter (case ignored): ".bpub" for
  // "A", …; empty for an empty or unknown type.
  static std::u16string getFileExtension(std::u16string_view fileType);
  // Deletes every file of `path`'s folder whose name begins with `prefix`
  // (case ignored).  Nothing unless the prefix is a store number and the
  // folder lies inside the book folder or the library folder.
  static void deleteBookFiles(std::u16string_view prefix, std::u16string_view path, bool allFiles);
  // Deletes, in `path`'s folder, the file <book number><split number><the
  // type's extension>, or with `allFiles` every file of that name with any
  // extension; same guards as deleteBookFiles.
  static void deleteFilesOfBook(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view fileType,
                                std::u16string_view path, bool allFiles);
  static void deleteVolumeFiles(std::u16string_view bookNum, std::u16string_view splitNum, std::u16string_view path,
                                bool allFiles);
  // Deletes a file or a folder tree strictly inside the book folder or the
  // library folder; anything else is left alone.
  static void deleteFolder(std::u16string_view path);

  // Shelves.
  int32_t getBookshelfCount() { return bookshelf_->getBookshelfCount(); }
  DTOListPtr<BookshelfDTO> selectBookshelfList(int32_t offset, int32_t limit) {
    return bookshelf_->selectBookshelfList(offset, limit);
  }
  FW::RefPtr<BookshelfDTO> selectBookshelfByName(std::u16string_view name) {
    return bookshelf_->selectBookshelfByName(name);
  }
  FW::RefPtr<BookshelfDTO> selectBookshelfById(int32_t id) { return bookshelf_->selectBookshelfById(id); }
  // Inserts the shelf unless a shelf has its name; then the record takes
  // that shelf's id instead.
  bool insertBookshelf(BookshelfDTO* shelf);
  // Updates the shelf unless another shelf has its name (then the record
  // takes that shelf's id and false is returned).  A shelf keeps its own
  // name when only its sort changes.
  bool updateBookshelf(BookshelfDTO* shelf);
  // Deletes the shelf with its books, their files and entries (as
  // deleteBookList does), all or nothing: false when nothing was removed,
  // or, should the shelf's own row fail to go after its books' rows went
  // (a disk failing), when the shelf stands empty; `booksRemoved` then
  // tells that its books went.  A delete of the shelf that a kill cut is
  // finished first (finishInterruptedBookshelfDeletes); when it cannot be,
  // nothing is removed.
  bool deleteBookshelf(BookshelfDTO* shelf, bool* booksRemoved = nullptr);
  // Finishes the shelves' deletes a kill cut (bookshelf_delete_record.h):
  // a delete whose books' rows were removed takes the shelf's row, if it
  // still stands under its name, and the files it named that no row lists
  // any more (a row written since keeps its file); a delete whose rows
  // were never removed leaves the shelf whole with its books.  The number
  // of deletes so finished, or no value when a file could not be read or
  // written (lastSQLiteFailure() tells why, another program's hold
  // included): what is not finished is finished by a later call.
  std::optional<int32_t> finishInterruptedBookshelfDeletes();
  bool moveBooksToBookshelf(int32_t shelfId, std::span<const int32_t> downloadIds) {
    return download_->moveBooksToBookshelf(shelfId, downloadIds);
  }
  // To the shelf of that name, or to shelf 0 when there is none.
  bool moveBooksToNamedBookshelf(std::u16string_view shelfName, std::span<const int32_t> downloadIds);

  // Runs `body()` with every download.db operation it makes on this thread
  // in one transaction on one connection, other users waiting meanwhile:
  // kept only when `body` answers true and no statement failed.  For long
  // runs of writes (the library merge).  Another program's hold is waited
  // out with the lock between programs let go, and `body` may then run
  // again (DownloadDAO::runBatch): it changes nothing but the file, or
  // starts afresh.  True when committed.
  bool runDownloadBatch(const std::function<bool()>& body) { return download_->runBatch(body); }
  // Keeps download.db's connection open between operations until the
  // matching release (see Sqlite3Help::holdConnection): a view that lists
  // the library again at every filter, sort or search change holds it.
  void holdDownloadConnection() { download_->holdConnection(); }
  void releaseDownloadConnection() { download_->releaseConnection(); }

  // Download rows.
  bool insertDownload(DownloadDTO* record) { return download_->insertDownload(record); }
  bool insertDownloadList(const DTOList<DownloadDTO>& records) { return download_->insertDownloadList(records); }
  bool updateDownload(DownloadDTO* record) { return download_->updateDownload(record); }
  bool updateServiceType(int32_t id, int32_t serviceType) { return download_->updateServiceType(id, serviceType); }
  bool resetDownload(DownloadDTO* record) { return download_->resetDownload(record); }
  bool updateDownloadFile(DownloadDTO* record) { return download_->updateDownloadFile(record); }
  bool updateLastRead(DownloadDTO* record) { return download_->updateLastRead(record); }
  // Records a reading of the row: when and how far (a percent as text).
  // The book entry of the row's serial, series or package takes the same,
  // so the shelf's one row for the whole group shows the volume read last
  // and how far it was read.  One transaction: false when nothing was
  // written.
  bool markRead(DownloadDTO& download, int64_t time, std::u16string_view progress);
  // Records the file a download saved for the row `downloadId` and when;
  // the book entry of its serial, series or package takes the time too, so
  // the group's one row shows it holds a downloaded volume.  One
  // transaction: false when nothing was written (the row gone included).
  // `nameFile`, when given, runs once the rows are written and before they
  // are kept, which they are only when it answers true: the rows never list
  // a file that has not taken its name.  The transaction is exclusive from
  // its start, so no other program's hold keeps the rows from being kept
  // once the file is named.
  bool recordDownloadedFile(int32_t downloadId, std::u16string_view fileName, int64_t time,
                            const std::function<bool()>& nameFile = {});
  // The book entry that stands for the group of a volume or an episode;
  // empty for a single book.
  FW::RefPtr<BookDTO> selectGroupHead(const DownloadDTO& member);
  bool updateSeriesNum(int32_t id, std::u16string_view seriesNum) { return download_->updateSeriesNum(id, seriesNum); }
  bool replaceSeriesNum(std::u16string_view oldNum, std::u16string_view newNum) {
    return download_->replaceSeriesNum(oldNum, newNum);
  }
  bool updateSerialNum(int32_t id, std::u16string_view serialNum) { return download_->updateSerialNum(id, serialNum); }
  FW::RefPtr<DownloadDTO> selectDownload(int32_t id) { return download_->selectDownload(id); }
  FW::RefPtr<DownloadDTO> selectDownloadByBookNum(std::u16string_view bookNum, std::u16string_view splitNum,
                                                  std::u16string_view fileType) {
    return download_->selectDownloadByBookNum(bookNum, splitNum, fileType);
  }
  FW::RefPtr<DownloadDTO> selectDownloadBySerialNum(std::u16string_view serialNum, std::u16string_view splitNum,
                                                    std::u16string_view fileType) {
    return download_->selectDownloadBySerialNum(serialNum, splitNum, fileType);
  }
  // The download row of a book file as the notes name it: by its serial
  // number or its book number.
  FW::RefPtr<DownloadDTO> selectDownloadOfBookFile(std::u16string_view number, std::u16string_view splitNum,
                                                   std::u16string_view fileType);
  FW::RefPtr<DownloadDTO> selectDownloadByFileName(std::u16string_view path) {
    return download_->selectDownloadByFileName(path);
  }
  DTOListPtr<DownloadDTO> selectFileRowsWithoutEntry() { return download_->selectFileRowsWithoutEntry(); }

  // Books.
  bool insertBook(BookDTO* book) { return download_->insertBook(book); }
  bool insertBookList(const DTOList<BookDTO>& books) { return download_->insertBookList(books); }
  bool updateBook(BookDTO* book) { return download_->updateBook(book); }
  bool updateBookType(int32_t bookId, int32_t bookType) { return download_->updateBookType(bookId, bookType); }
  bool updateBookDownloadId(int32_t bookId, int32_t downloadId) {
    return download_->updateBookDownloadId(bookId, downloadId);
  }
  int32_t getAllBookCount() { return download_->getAllBookCount(); }
  int32_t getBookCount(int32_t shelfId, bool adultAllowed) { return download_->getBookCount(shelfId, adultAllowed); }
  int32_t getSearchCount(std::u16string_view text) { return download_->getSearchCount(text); }
  FW::RefPtr<BookDTO> selectBookByBookNum(std::u16string_view bookNum) {
    return download_->selectBookByBookNum(bookNum);
  }
  FW::RefPtr<BookDTO> selectBookByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                           std::u16string_view fileType) {
    return download_->selectBookByBookFile(bookNum, splitNum, fileType);
  }
  FW::RefPtr<BookDTO> selectBookBySeriesNum(std::u16string_view seriesNum) {
    return download_->selectBookBySeriesNum(seriesNum);
  }
  FW::RefPtr<BookDTO> selectBookBySerialNum(std::u16string_view serialNum) {
    return download_->selectBookBySerialNum(serialNum);
  }
  // Deletes one item with its files, its group's entries (for a group
  // head) and its rows; an entry's head gets its count updated.  The rows
  // go first, in one transaction of download.db, and the files only once
  // they are gone: false when the rows could not be removed (nothing was
  // then removed, lastSQLiteFailure() tells why).
  bool deleteBook(DownloadDTO* record);
  // Removes the shelf entry of a download row, keeping the row, its file
  // and its notes.
  bool deleteBookEntry(int32_t downloadId) { return download_->deleteBookByDownloadId(downloadId); }
  // The same for several items, all or none.
  bool deleteBookList(const DTOList<DownloadDTO>& records);
  // Stores the number of entries of the book's group (0 for a single
  // item); a book that does not exist is left alone.
  void updateFileCount(int32_t bookId);
  int32_t getRecentReadCount(int32_t maximum, bool adultAllowed);
  // The recently read rows as shelf records (book, serial or series entry),
  // newest first; rows whose record is gone are left out.
  DTOListPtr<DownloadDTO> selectRecentReadList(int32_t limit, bool adultAllowed);
  // A page of the shelf's books; a series with one volume shows as that volume.
  DTOListPtr<BookDTO> selectBookList(int32_t shelfId, int32_t filter, bool adultAllowed, const SortOption& sort,
                                     const SortDirection& direction, int32_t offset, int32_t limit);
  DTOListPtr<BookDTO> searchBookList(std::u16string_view text, const SortOption& sort, const SortDirection& direction,
                                     int32_t offset, int32_t limit);
  // A long list read in two steps: the ids of the whole list in its order
  // (what selectBookList or searchBookList would list), then the books of
  // any run of those ids, shown as those lists show them.
  std::vector<int32_t> selectBookIdList(int32_t shelfId, int32_t filter, bool adultAllowed, const SortOption& sort,
                                        const SortDirection& direction) {
    return download_->selectBookIdList(shelfId, filter, adultAllowed, sort, direction);
  }
  std::vector<int32_t> searchBookIdList(std::u16string_view text, const SortOption& sort,
                                        const SortDirection& direction) {
    return download_->searchBookIdList(text, sort, direction);
  }
  DTOListPtr<BookDTO> selectBooksByIds(std::span<const int32_t> bookIds);

  // Serial and series entries.
  bool insertSerial(SerialDTO* entry) { return download_->insertSerial(entry); }
  bool insertSerialList(const DTOList<SerialDTO>& entries) { return download_->insertSerialList(entries); }
  bool updateSerialDownloadId(int32_t serialId, int32_t downloadId) {
    return download_->updateSerialDownloadId(serialId, downloadId);
  }
  FW::RefPtr<SerialDTO> selectSerialByFile(std::u16string_view serialNum, std::u16string_view splitNum,
                                           std::u16string_view fileType) {
    return download_->selectSerialByFile(serialNum, splitNum, fileType);
  }
  DTOListPtr<SerialDTO> selectSerialList(std::u16string_view serialNum, const SortOption& sort,
                                         const SortDirection& direction) {
    return download_->selectSerialList(serialNum, sort, direction);
  }
  FW::RefPtr<SerialDTO> selectSerialByCount(std::u16string_view serialNum, int32_t count,
                                            std::u16string_view fileType) {
    return download_->selectSerialByCount(serialNum, count, fileType);
  }
  bool insertSeries(SeriesDTO* entry) { return download_->insertSeries(entry); }
  bool insertSeriesList(const DTOList<SeriesDTO>& entries) { return download_->insertSeriesList(entries); }
  bool updateSeriesDownloadId(int32_t seriesId, int32_t downloadId) {
    return download_->updateSeriesDownloadId(seriesId, downloadId);
  }
  DTOListPtr<SeriesDTO> selectSeriesList(std::u16string_view seriesNum, const SortOption& sort,
                                         const SortDirection& direction) {
    return download_->selectSeriesList(seriesNum, sort, direction);
  }
  FW::RefPtr<SeriesDTO> selectSeriesByFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                           std::u16string_view fileType) {
    return download_->selectSeriesByFile(bookNum, splitNum, fileType);
  }
  DTOListPtr<SeriesDTO> selectSeriesBySeriesNum(std::u16string_view seriesNum) {
    return download_->selectSeriesBySeriesNum(seriesNum);
  }
  DTOListPtr<SeriesDTO> selectSeriesListByBookNum(std::u16string_view bookNum, const SortOption& sort,
                                                  const SortDirection& direction) {
    return download_->selectSeriesListByBookNum(bookNum, sort, direction);
  }
  DTOListPtr<SeriesDTO> selectSeriesByCount(std::u16string_view seriesNum, int32_t count) {
    return download_->selectSeriesByCount(seriesNum, count);
  }
  // Entry deletions delete the entry's own files (its number and split
  // number with any extension) and rows; the head's count is left to
  // updateFileCount.  A null entry does nothing.
  void deleteSerial(SerialDTO* entry);
  void deleteSerialList(const DTOList<SerialDTO>& entries);
  void deleteSeries(SeriesDTO* entry);
  void deleteSeriesList(const DTOList<SeriesDTO>& entries);

  // Reading notes.
  // Points every note at the download row of its own book file, or at none
  // (0) while the library has no row of that file: a library list made
  // again numbers its rows anew, and a note must never name another
  // book's row.  One transaction of readinfo.db.  False when a file could
  // not be read or written: the library's record then has every start do
  // it again before anything reads the notes (library_recovery.h).
  bool pointReadInfoAtTheirBooks();
  // A note write called without a change order is a change made now.
  bool insertReadInfo(ReadInfoDTO* record,
                      const library_files::ChangeOrder& order = library_files::ChangeOrder::now()) {
    return readInfo_->insertReadInfo(record, order);
  }
  bool insertReadInfoList(const DTOList<ReadInfoDTO>& records) { return readInfo_->insertReadInfoList(records); }
  bool deleteReadInfo(int32_t id) { return readInfo_->deleteReadInfo(id); }
  bool deleteReadInfoList(std::span<const int32_t> ids) { return readInfo_->deleteReadInfoList(ids); }
  bool updateReadInfo(ReadInfoDTO* record) { return readInfo_->updateReadInfo(record); }
  bool updateReadInfoList(const DTOList<ReadInfoDTO>& records) { return readInfo_->updateReadInfoList(records); }
  bool updateMemo(int32_t id, std::u16string_view memo,
                  const library_files::ChangeOrder& order = library_files::ChangeOrder::now()) {
    return readInfo_->updateMemo(id, memo, order);
  }
  bool updateColor(int32_t id, int32_t color,
                   const library_files::ChangeOrder& order = library_files::ChangeOrder::now()) {
    return readInfo_->updateColor(id, color, order);
  }
  DTOListPtr<ReadInfoDTO> selectBookmarkListByDownloadId(int32_t downloadId) {
    return readInfo_->selectBookmarkListByDownloadId(downloadId);
  }
  DTOListPtr<ReadInfoDTO> selectBookmarkListByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                                       std::u16string_view fileType) {
    return readInfo_->selectBookmarkListByBookFile(bookNum, splitNum, fileType);
  }
  DTOListPtr<ReadInfoDTO> selectHighlightsByDownloadId(int32_t downloadId) {
    return readInfo_->selectHighlightsByDownloadId(downloadId);
  }
  DTOListPtr<ReadInfoDTO> selectHighlightsByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                                     std::u16string_view fileType) {
    return readInfo_->selectHighlightsByBookFile(bookNum, splitNum, fileType);
  }
  // A null record finds nothing.
  FW::RefPtr<ReadInfoDTO> findMarkAt(const ReadInfoDTO* record) { return readInfo_->findMarkAt(record); }
  FW::RefPtr<ReadInfoDTO> findMarkAt(const ReadInfoDTO& record) { return readInfo_->findMarkAt(record); }
  FW::RefPtr<ReadInfoDTO> findOverlappingHighlight(const ReadInfoDTO* record) {
    return readInfo_->findOverlappingHighlight(record);
  }
  FW::RefPtr<ReadInfoDTO> findOverlappingHighlight(const ReadInfoDTO& record) {
    return readInfo_->findOverlappingHighlight(record);
  }
  FW::RefPtr<ReadInfoDTO> selectPositionByDownloadId(int32_t downloadId) {
    return readInfo_->selectPositionByDownloadId(downloadId);
  }
  FW::RefPtr<ReadInfoDTO> selectPositionByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                                   std::u16string_view fileType) {
    return readInfo_->selectPositionByBookFile(bookNum, splitNum, fileType);
  }
  // The look-ups above for a writer: nothing when the file could not be read.
  std::optional<FW::RefPtr<ReadInfoDTO>> findPositionByBookFile(std::u16string_view bookNum,
                                                                std::u16string_view splitNum,
                                                                std::u16string_view fileType) {
    return readInfo_->findPositionByBookFile(bookNum, splitNum, fileType);
  }
  std::optional<DTOList<ReadInfoDTO>> lookUpNamedNotes(const ReadInfoDTO& record) {
    return readInfo_->lookUpNamedNotes(record);
  }
  bool updatePosition(ReadInfoDTO* record,
                      const library_files::ChangeOrder& order = library_files::ChangeOrder::now()) {
    return readInfo_->updatePosition(record, order);
  }
  DTOListPtr<ReadInfoDTO> purgeRemovedUploads(std::u16string_view bookNum, std::u16string_view splitNum,
                                              std::u16string_view fileType, const DTOList<ReadInfoDTO>* storeRecords,
                                              bool includePositions) {
    return readInfo_->purgeRemovedUploads(bookNum, splitNum, fileType, storeRecords, includePositions);
  }
  bool deleteReadInfoByDownloadId(int32_t downloadId) { return readInfo_->deleteByDownloadId(downloadId); }
  bool deleteReadInfoByDownloadIdList(std::span<const int32_t> downloadIds) {
    return readInfo_->deleteByDownloadIdList(downloadIds);
  }
  DTOListPtr<ReadInfoDTO> selectReadInfoByDownloadId(int32_t downloadId) {
    return readInfo_->selectByDownloadId(downloadId);
  }
  DTOListPtr<ReadInfoDTO> selectReadInfoByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                                   std::u16string_view fileType) {
    return readInfo_->selectByBookFile(bookNum, splitNum, fileType);
  }
  NoteList selectNoteListByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                    std::u16string_view fileType) {
    return readInfo_->selectNoteListByBookFile(bookNum, splitNum, fileType);
  }
  NoteList selectBookmarkNoteListByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                            std::u16string_view fileType) {
    return readInfo_->selectBookmarkNoteListByBookFile(bookNum, splitNum, fileType);
  }
  NoteList selectBookmarkNoteListInContents(std::u16string_view bookNum, std::u16string_view splitNum,
                                            std::u16string_view fileType,
                                            std::span<const std::u16string_view> contents) {
    return readInfo_->selectBookmarkNoteListInContents(bookNum, splitNum, fileType, contents);
  }
  FW::RefPtr<ReadInfoDTO> selectReadInfo(int32_t id) { return readInfo_->selectReadInfo(id); }
  DTOListPtr<ReadInfoDTO> selectAllReadInfoByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                                      std::u16string_view fileType) {
    return readInfo_->selectAllByBookFile(bookNum, splitNum, fileType);
  }
  DTOListPtr<ReadInfoDTO> selectUnsentReadInfoByBookFile(std::u16string_view bookNum, std::u16string_view splitNum,
                                                         std::u16string_view fileType) {
    return readInfo_->selectUnsentByBookFile(bookNum, splitNum, fileType);
  }
  bool markReadInfoUploaded(const ReadInfoDTO& sent, int32_t uploadId) {
    return readInfo_->markUploaded(sent, uploadId);
  }
  bool markReadInfoDeleted(ReadInfoDTO* record,
                           const library_files::ChangeOrder& order = library_files::ChangeOrder::now()) {
    return readInfo_->markDeleted(record, order);
  }
  bool setReadInfoUploadState(ReadInfoDTO* record) { return readInfo_->setUploadState(record); }

  // Registers the books that have no download row yet as free books (service
  // kind 6, book type 6) on the shelf; the book numbers registered.
  std::vector<std::u16string> insertAutoFreeBooks(DTOListPtr<BookDTO> books, int32_t shelfId);

 private:
  Shelvane();

  // The files deleted once the rows naming them are gone.
  using FileDeletions = std::vector<std::filesystem::path>;
  // Removes the items' rows, their group's entries and the heads' counts
  // as deleteBookList does, and adds their files to `files`; on the
  // calling batch's connection, whose end tells whether it was all kept.
  void removeRowsOf(const DTOList<DownloadDTO>& records, FileDeletions& files);
  static void deleteFiles(const FileDeletions& files);
  // Deletes those of `files` that no name of `listed` (rows' file names)
  // lists, with the guards every deletion of book files has.
  static void deleteFilesNoRowLists(const FileDeletions& files, const std::vector<std::u16string>& listed);
  // The files deleteBookFiles and deleteFilesOfBook delete.
  static FileDeletions bookFilesWithPrefix(std::u16string_view prefix, std::u16string_view path);
  static FileDeletions filesOfBook(std::u16string_view bookNum, std::u16string_view splitNum,
                                   std::u16string_view fileType, std::u16string_view path, bool allFiles);
  // The finishing of one left delete (finishInterruptedBookshelfDeletes):
  // false when a file was not read or written (lastSQLiteFailure()).
  bool finishBookshelfDelete(const library_files::BookshelfDeleteRecord& record);
  // Makes `change` on the row and on its group entry's download row, in
  // one transaction: a group's row never shows what its volume did not.
  bool changeWithGroupHead(DownloadDTO& member, const std::function<bool(DownloadDTO&)>& change);
  // Deletes a group head's entries' rows; their files go to `files`.
  void deleteGroupEntries(const DownloadDTO& head, FileDeletions& files);
  // For an entry: removes its entry row and recounts its head.
  void detachEntry(const DownloadDTO& entry);
  // Deletes the record's own book file and its companions.
  static void deleteOwnFiles(const DownloadDTO& record);
  static FileDeletions ownFilesOf(const DownloadDTO& record);
  // A series with exactly one volume shows as that volume.
  void showSingleVolumes(DTOList<BookDTO>& books);

  // Released in reverse order: reading notes, downloads, shelves.
  FW::RefPtr<BookshelfDAO> bookshelf_;
  FW::RefPtr<DownloadDAO> download_;
  FW::RefPtr<ReadInfoDAO> readInfo_;
  std::vector<library_files::DamagedFile> damagedFiles_;
  bool bookshelvesMadeAnew_ = false;
  // A shelf's delete and the finishing of one a kill cut never run at once
  // in this program (the shelf's only one that deletes shelves).
  std::mutex bookshelfDeletes_;
};
