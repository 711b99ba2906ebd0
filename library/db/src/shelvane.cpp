// The library facade; see shelvane.h.  The operations here span tables or
// files; the plain forwarders live in the header.
#include "db/shelvane.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <limits>
#include <span>

#include "db/bookshelf_delete_record.h"
#include "db/library_files.h"
#include "db/library_recovery.h"
#include "db/sqlite.h"
#include "db/vantiro_registry.h"
#include "platform/paths.h"
#include "storebook/book_file_name.h"

namespace {

std::vector<int32_t> downloadIdsOf(const auto& records) {
  std::vector<int32_t> ids;
  for (const auto& record : records)
    if (record) ids.push_back(record->getDownloadId());
  return ids;
}

}  // namespace

FW::RefPtr<DownloadDTO> makeBookFileKey(const DownloadDTO& record) {
  auto key = DownloadDTO::create();
  key->setBookNum(record.getBookNum());
  key->setSplitNum(record.getSplitNum());
  key->setFileType(record.getFileType());
  return key;
}

namespace {

// The library's files, in the order they are recovered.
constexpr library_files::LibraryFileSchema kLibraryFiles[] = {
    {library_files::kBookshelfFile, BookshelfDAO::kVersion, &BookshelfDAO::onCreate, &BookshelfDAO::onUpgrade,
     BookshelfDAO::kSalvagedTables},
    // The list comes back from the book files, not from the damaged file.
    {library_files::kDownloadFile, DownloadDAO::kVersion, &DownloadDAO::onCreate, &DownloadDAO::onUpgrade, {}},
    {library_files::kReadInfoFile, ReadInfoDAO::kVersion, &ReadInfoDAO::onCreate, &ReadInfoDAO::onUpgrade,
     ReadInfoDAO::kSalvagedTables},
};

}  // namespace

Shelvane::Shelvane() {
  // A library file another program holds (a backup, the sqlite3 tool) is
  // looked at for a moment only, not for the busy time-out at each of the
  // opening's checks: a program's window waits on its opening.  What could
  // not be read then is no damage and is left for a later opening.
  const BusyWait moment(BusyWait::kWindowWaitMs);
  // A folder that cannot be made is not reported: the files then fail to
  // open and every operation finds nothing.
  library_files::makeLibraryFolder();
  const library_files::LibraryRecovery recovery = library_files::recoverLibrary(kLibraryFiles);
  damagedFiles_ = recovery.untold;
  bookshelvesMadeAnew_ = recovery.bookshelvesLost;
  bookshelf_ = BookshelfDAO::create(library_files::libraryFile(library_files::kBookshelfFile));
  download_ = DownloadDAO::create(library_files::libraryFile(library_files::kDownloadFile));
  readInfo_ = ReadInfoDAO::create(library_files::libraryFile(library_files::kReadInfoFile));
  // The library's list was lost with its file, but its books are still on
  // disk: the shelf's next start imports them again, as at a first start,
  // whichever program found the damage.  The notes' download ids named rows
  // of the lost list; until the import brings their books back they name
  // none, so no row the new list numbers the same is taken for theirs.  A
  // re-pointing that failed (a file busy past its time-out) is done again.
  if (recovery.downloadListLost || recovery.notesToRepoint) pointReadInfoAtTheirBooks();
}

std::vector<std::filesystem::path> Shelvane::damagedFilesSetAside() const {
  std::vector<std::filesystem::path> kept;
  for (const library_files::DamagedFile& damaged : damagedFiles_)
    if (!damaged.keptAs.empty()) kept.push_back(damaged.keptAs);
  return kept;
}

bool Shelvane::recoverDamagedNotes() {
  const std::filesystem::path notes = lumeno::toNativePath(library_files::libraryFile(library_files::kReadInfoFile));
  std::error_code error;
  const bool regular = std::filesystem::is_regular_file(std::filesystem::symlink_status(notes, error));
  if (regular && library_files::databaseFileState(notes) != library_files::DatabaseFileState::Damaged) return false;
  library_files::recoverLibrary(std::span(kLibraryFiles).last(1));
  return std::filesystem::is_regular_file(std::filesystem::symlink_status(notes, error)) &&
         library_files::databaseFileState(notes) == library_files::DatabaseFileState::Sound;
}

FW::RefPtr<DownloadDTO> Shelvane::selectDownloadOfBookFile(std::u16string_view number, std::u16string_view splitNum,
                                                           std::u16string_view fileType) {
  return lumeno::isSerialNumber(number) ? download_->selectDownloadBySerialNum(number, splitNum, fileType)
                                        : download_->selectDownloadByBookNum(number, splitNum, fileType);
}

bool Shelvane::pointReadInfoAtTheirBooks() {
  // Whoever asks (the opening, the first start's import), the shelf's
  // window waits for it: a notes file another program holds is looked at
  // for a moment only.  What is not done then is recorded below and done
  // again by the next opening, so a short wait loses nothing.
  const BusyWait moment(BusyWait::kWindowWaitMs);
  std::optional<std::vector<ReadInfoBookFile>> files = readInfo_->selectBookFiles();
  bool pointed = files.has_value();
  // One look-up per book file: on one open connection, not one each.
  download_->holdConnection();
  for (size_t i = 0; pointed && i < files->size(); ++i) {
    ReadInfoBookFile& file = (*files)[i];
    const std::optional<int32_t> id = download_->selectDownloadIdOfBookFile(file.bookNum, file.splitNum, file.fileType,
                                                                            lumeno::isSerialNumber(file.bookNum));
    // A list that could not be read is not a list without the book.
    pointed = id.has_value();
    file.downloadId = id.value_or(0);
  }
  download_->releaseConnection();
  pointed = pointed && readInfo_->setDownloadIds(*files);
  // Until it is done, every start does it again before anything else.
  library_files::recordNotesToRepoint(!pointed);
  return pointed;
}

void Shelvane::moveBooksOffLostBookshelves(int32_t toShelfId) {
  if (!bookshelvesMadeAnew()) return;
  // Nothing read is nothing to compare with: the books stay where they are.
  const auto shelves = bookshelf_->selectBookshelfList(0, std::numeric_limits<int32_t>::max());
  if (!shelves) return;
  std::vector<int32_t> shelfIds;
  for (const auto& shelf : *shelves) shelfIds.push_back(shelf->getId());
  const int32_t moved = download_->moveBooksOffMissingBookshelves(shelfIds, toShelfId);
  if (moved <= 0) return;
  library_files::recordBooksMoved(moved);
  for (library_files::DamagedFile& damaged : damagedFiles_)
    if (damaged.file.filename() == lumeno::toNativePath(std::u16string(library_files::kBookshelfFile)))
      damaged.booksMoved += moved;
}

std::optional<int32_t> Shelvane::putBooksOnNoShelfOn(int32_t toShelfId) {
  forgetSQLiteFailure();
  const auto shelves = bookshelf_->selectBookshelfList(0, std::numeric_limits<int32_t>::max());
  if (lastSQLiteFailure() != SQLiteFailure::None) return std::nullopt;
  std::vector<int32_t> shelfIds;
  if (shelves)
    for (const auto& shelf : *shelves) shelfIds.push_back(shelf->getId());
  // Books are never put on a shelf that is not there.
  if (std::find(shelfIds.begin(), shelfIds.end(), toShelfId) == shelfIds.end()) return 0;
  const int32_t off = download_->countBooksOffBookshelves(shelfIds);
  if (off <= 0) return off < 0 ? std::nullopt : std::optional<int32_t>(0);
  int32_t moved = -1;
  const bool written = download_->runBatch([&] {
    moved = download_->moveBooksOffMissingBookshelves(shelfIds, toShelfId);
    return moved >= 0;
  });
  if (!written) return std::nullopt;
  return moved;
}

bool Shelvane::insertBookshelf(BookshelfDTO* shelf) {
  if (!shelf) return false;
  if (auto named = bookshelf_->selectBookshelfByName(shelf->getName())) {
    shelf->setId(named->getId());
    return false;
  }
  return bookshelf_->insertBookshelf(shelf);
}

bool Shelvane::updateBookshelf(BookshelfDTO* shelf) {
  if (!shelf) return false;
  auto named = bookshelf_->selectBookshelfByName(shelf->getName());
  if (named && named->getId() != shelf->getId()) {
    shelf->setId(named->getId());
    return false;
  }
  return bookshelf_->updateBookshelf(shelf);
}

bool Shelvane::deleteBookshelf(BookshelfDTO* shelf, bool* booksRemoved) {
  if (!shelf) return false;
  if (booksRemoved) *booksRemoved = false;
  const std::lock_guard deletes(bookshelfDeletes_);
  // A delete of this shelf that a kill cut is finished first: its record
  // names files no row lists any more, which this delete would not find.
  for (const library_files::BookshelfDeleteRecord& left : library_files::leftBookshelfDeletes().records) {
    if (left.shelfId != shelf->getId()) continue;
    if (!finishBookshelfDelete(left)) return false;
    library_files::removeBookshelfDeleteRecord(left.shelfId);
  }
  FileDeletions files;
  bool rowsRemoved = false;
  // The shelf's own row is taken first and exclusively: a program holding
  // bookshelf.db then stops the delete before any book row goes, and once
  // the books' rows are gone nothing another program holds can keep the
  // shelf's row from going with them.
  const bool deleted = bookshelf_->runBatch(
      [&] {
        const FW::RefPtr<BookshelfDTO> stored = bookshelf_->selectBookshelfById(shelf->getId());
        if (!bookshelf_->deleteBookshelf(shelf->getId())) return false;
        rowsRemoved = download_->runBatch([&] {
          files.clear();
          DTOList<DownloadDTO> removed;
          // A read that fails inside the batch undoes the batch.
          const int32_t count = download_->getBookCount(shelf->getId(), true);
          if (count > 0) {
            auto books = download_->selectBookList(shelf->getId(), DownloadDAO::kAllBooks, true,
                                                   sortOptionTable()[kDefaultSortIndex], sortDirectionTable()[0], 0,
                                                   count);
            if (books) {
              removed.assign(books->begin(), books->end());
              removeRowsOf(removed, files);
            }
          }
          // Kept before the rows go: a kill from here to the files' removal
          // leaves the next start to finish the delete.
          return library_files::writeBookshelfDeleteRecord(
              {shelf->getId(), stored ? stored->getName() : std::u16string(), downloadIdsOf(removed), files});
        });
        return rowsRemoved;
      },
      SQLiteDatabase::Lock::Exclusive);
  // A file goes only once no row names it any more.
  if (rowsRemoved) deleteFiles(files);
  // Whatever became of it, the delete ended here and was told as it ended.
  library_files::removeBookshelfDeleteRecord(shelf->getId());
  if (booksRemoved) *booksRemoved = rowsRemoved;
  return deleted;
}

std::optional<int32_t> Shelvane::finishInterruptedBookshelfDeletes() {
  const std::lock_guard deletes(bookshelfDeletes_);
  const library_files::LeftBookshelfDeletes left = library_files::leftBookshelfDeletes();
  // Nothing is deleted for a record that does not read.
  for (const std::filesystem::path& record : left.unreadable) library_files::giveUpBookshelfDeleteRecord(record);
  int32_t finished = 0;
  for (const library_files::BookshelfDeleteRecord& record : left.records) {
    if (!finishBookshelfDelete(record)) return std::nullopt;
    library_files::removeBookshelfDeleteRecord(record.shelfId);
    ++finished;
  }
  return finished;
}

bool Shelvane::finishBookshelfDelete(const library_files::BookshelfDeleteRecord& record) {
  forgetSQLiteFailure();
  const std::optional<int32_t> standing = download_->countDownloadsOf(record.downloadIds);
  if (!standing) return false;
  // The books' rows never went: nothing of the delete was done, and the
  // shelf stays with its books.
  if (*standing > 0) return true;
  const bool shelfGone = bookshelf_->runBatch(
      [&] {
        const FW::RefPtr<BookshelfDTO> shelf = bookshelf_->selectBookshelfById(record.shelfId);
        if (lastSQLiteFailure() != SQLiteFailure::None) return false;
        return !shelf || shelf->getName() != record.shelfName || bookshelf_->deleteBookshelf(record.shelfId);
      },
      SQLiteDatabase::Lock::Exclusive);
  if (!shelfGone) return false;
  // The rows are looked at and the files removed under the list's write
  // lock: no download names one of the files in between.
  return download_->runBatch([&] {
    const std::optional<std::vector<std::u16string>> listed = download_->selectFileNames();
    if (!listed) return false;
    deleteFilesNoRowLists(record.files, *listed);
    return true;
  });
}

bool Shelvane::moveBooksToNamedBookshelf(std::u16string_view shelfName, std::span<const int32_t> downloadIds) {
  auto shelf = bookshelf_->selectBookshelfByName(shelfName);
  return moveBooksToBookshelf(shelf ? shelf->getId() : 0, downloadIds);
}

void Shelvane::deleteOwnFiles(const DownloadDTO& record) { deleteFiles(ownFilesOf(record)); }

Shelvane::FileDeletions Shelvane::ownFilesOf(const DownloadDTO& record) {
  if (record.getFileName().empty()) return {};
  const std::u16string& prefix =
      record.getItemClass() == DownloadDTO::kSerialGroup ? record.getSerialNum() : record.getBookNum();
  return filesOfBook(prefix, record.getSplitNum(), record.getFileType(), record.getFileName(), true);
}

void Shelvane::deleteGroupEntries(const DownloadDTO& head, FileDeletions& files) {
  switch (head.getItemClass()) {
    case DownloadDTO::kSerialGroup:
      if (auto entries = download_->selectSerialsBySerialNum(head.getSerialNum())) {
        for (const auto& entry : *entries)
          if (!entry->getFileName().empty())
            std::ranges::copy(bookFilesWithPrefix(entry->getSerialNum(), entry->getFileName()),
                              std::back_inserter(files));
        const auto ids = downloadIdsOf(*entries);
        download_->deleteSerialList(ids);
        download_->deleteDownloadList(ids);
      }
      break;
    case DownloadDTO::kSeriesGroup:
    case DownloadDTO::kVolumeGroup: {
      auto entries = head.getItemClass() == DownloadDTO::kSeriesGroup
                         ? download_->selectSeriesBySeriesNum(head.getSeriesNum())
                         : download_->selectSeriesByBookNum(head.getBookNum());
      if (entries) {
        for (const auto& entry : *entries)
          if (!entry->getFileName().empty())
            std::ranges::copy(bookFilesWithPrefix(entry->getBookNum(), entry->getFileName()),
                              std::back_inserter(files));
        const auto ids = downloadIdsOf(*entries);
        download_->deleteSeriesList(ids);
        download_->deleteDownloadList(ids);
      }
      break;
    }
    default:
      break;
  }
}

void Shelvane::detachEntry(const DownloadDTO& entry) {
  FW::RefPtr<BookDTO> head;
  if (entry.getKind() == DownloadDTO::kSerial) {
    download_->deleteSerialByDownloadId(entry.getDownloadId());
    head = download_->selectBookBySerialNum(entry.getSerialNum());
  } else {
    download_->deleteSeriesByDownloadId(entry.getDownloadId());
    if (entry.getItemClass() == DownloadDTO::kSeriesGroup) {
      head = download_->selectBookBySeriesNum(entry.getSeriesNum());
    } else if (entry.getItemClass() == DownloadDTO::kVolumeGroup) {
      head = download_->selectBookByBookNum(entry.getBookNum());
    }
  }
  if (head) updateFileCount(head->getBookId());
}

bool Shelvane::deleteBook(DownloadDTO* record) {
  if (!record) return false;
  return deleteBookList(DTOList<DownloadDTO>{FW::RefPtr<DownloadDTO>(record)});
}

bool Shelvane::deleteBookList(const DTOList<DownloadDTO>& records) {
  FileDeletions files;
  const bool removed = download_->runBatch([&] {
    files.clear();
    removeRowsOf(records, files);
    return true;
  });
  // A file goes only once no row names it any more: a failed delete leaves
  // every book listed with its file.
  if (removed) deleteFiles(files);
  return removed;
}

void Shelvane::removeRowsOf(const DTOList<DownloadDTO>& records, FileDeletions& files) {
  std::vector<int32_t> ids;
  for (const auto& record : records) {
    if (!record) continue;
    ids.push_back(record->getDownloadId());
    const int32_t kind = record->getKind();
    if (kind == DownloadDTO::kSerial || kind == DownloadDTO::kSeries) {
      detachEntry(*record);
    } else {
      deleteGroupEntries(*record, files);
    }
    std::ranges::copy(ownFilesOf(*record), std::back_inserter(files));
  }
  download_->deleteBookByDownloadIdList(ids);
  download_->deleteDownloadList(ids);
}

void Shelvane::updateFileCount(int32_t bookId) {
  auto book = download_->selectBookById(bookId);
  if (!book) return;
  int32_t count = 0;
  switch (book->getItemClass()) {
    case DownloadDTO::kSerialGroup:
      count = download_->getSerialCount(book->getSerialNum());
      break;
    case DownloadDTO::kSeriesGroup:
      count = download_->getSeriesCount(book->getSeriesNum());
      break;
    case DownloadDTO::kVolumeGroup:
      count = download_->getSeriesCountByBookNum(book->getBookNum());
      break;
    default:
      break;
  }
  download_->updateFileCount(bookId, count);
}

bool Shelvane::markRead(DownloadDTO& download, int64_t time, std::u16string_view progress) {
  return changeWithGroupHead(download, [&](DownloadDTO& row) {
    row.setLastReadTime(time);
    row.setReadProgress(std::u16string(progress));
    return download_->updateLastRead(&row);
  });
}

bool Shelvane::recordDownloadedFile(int32_t downloadId, std::u16string_view fileName, int64_t time,
                                    const std::function<bool()>& nameFile) {
  return download_->runBatch(
      [&] {
        const FW::RefPtr<DownloadDTO> row = download_->selectDownload(downloadId);
        if (!row) return false;
        row->setFileName(std::u16string(fileName));
        return changeWithGroupHead(*row,
                                   [&](DownloadDTO& changed) {
                                     changed.setDownloadTime(time);
                                     return download_->updateDownloadFile(&changed);
                                   }) &&
               (!nameFile || nameFile());
      },
      SQLiteDatabase::Lock::Exclusive);
}

bool Shelvane::changeWithGroupHead(DownloadDTO& member, const std::function<bool(DownloadDTO&)>& change) {
  return download_->runBatch([&] {
    if (!change(member)) return false;
    const FW::RefPtr<BookDTO> head = selectGroupHead(member);
    if (!head) return true;
    const FW::RefPtr<DownloadDTO> headRow = download_->selectDownload(head->getDownloadId());
    return !headRow || change(*headRow);
  });
}

FW::RefPtr<BookDTO> Shelvane::selectGroupHead(const DownloadDTO& member) {
  FW::RefPtr<BookDTO> head;
  switch (member.getItemClass()) {
    case DownloadDTO::kSerialGroup:
      head = download_->selectBookBySerialNum(member.getSerialNum());
      break;
    case DownloadDTO::kSeriesGroup:
      head = download_->selectBookBySeriesNum(member.getSeriesNum());
      break;
    case DownloadDTO::kVolumeGroup:
      head = download_->selectBookByBookNum(member.getBookNum());
      break;
    default:
      break;
  }
  if (head && head->getDownloadId() == member.getDownloadId()) return {};
  return head;
}

int32_t Shelvane::getRecentReadCount(int32_t maximum, bool adultAllowed) {
  return std::min(maximum, download_->getRecentReadCount(adultAllowed));
}

DTOListPtr<DownloadDTO> Shelvane::selectRecentReadList(int32_t limit, bool adultAllowed) {
  auto rows = download_->selectRecentReadList(limit, adultAllowed);
  if (!rows) return nullptr;
  DTOListPtr<DownloadDTO> records;
  for (const auto& row : *rows) {
    FW::RefPtr<DownloadDTO> record;
    switch (row->getItemClass()) {
      case DownloadDTO::kSerialGroup:
        record = download_->selectSerialByDownloadId(row->getId());
        break;
      case DownloadDTO::kSeriesGroup:
      case DownloadDTO::kVolumeGroup:
        record = download_->selectSeriesByDownloadId(row->getId());
        break;
      default:
        record = download_->selectBookByDownloadId(row->getId());
        break;
    }
    // A row whose shelf record is gone has nothing the shelf could show.
    if (!record) continue;
    if (!records) records = std::make_unique<DTOList<DownloadDTO>>();
    records->push_back(std::move(record));
  }
  return records;
}

void Shelvane::showSingleVolumes(DTOList<BookDTO>& books) {
  for (const auto& book : books) {
    if (book->getSeriesNum().empty() || download_->getSeriesCount(book->getSeriesNum()) != 1) continue;
    auto volumes = download_->selectSeriesBySeriesNum(book->getSeriesNum());
    if (!volumes) continue;
    const SeriesDTO& volume = *volumes->front();
    book->setSplitNum(volume.getSplitNum());
    book->setFileType(volume.getFileType());
    book->setFileName(volume.getFileName());
    book->setDownloadTime(volume.getDownloadTime());
    book->setDownloadState(volume.getDownloadState());
    book->setLastReadTime(volume.getLastReadTime());
    book->setReadProgress(volume.getReadProgress());
    book->setAdult(volume.getAdult());
    book->setTitle(volume.getTitle());
    book->setSplitName(volume.getSplitName());
    book->setOrderTime(volume.getOrderTime());
    book->setExpireTime(volume.getExpireTime());
    book->setFileCount(1);
  }
}

DTOListPtr<BookDTO> Shelvane::selectBookList(int32_t shelfId, int32_t filter, bool adultAllowed, const SortOption& sort,
                                             const SortDirection& direction, int32_t offset, int32_t limit) {
  auto books = download_->selectBookList(shelfId, filter, adultAllowed, sort, direction, offset, limit);
  if (books) showSingleVolumes(*books);
  return books;
}

DTOListPtr<BookDTO> Shelvane::searchBookList(std::u16string_view text, const SortOption& sort,
                                             const SortDirection& direction, int32_t offset, int32_t limit) {
  auto books = download_->searchBookList(text, sort, direction, offset, limit);
  if (books) showSingleVolumes(*books);
  return books;
}

DTOListPtr<BookDTO> Shelvane::selectBooksByIds(std::span<const int32_t> bookIds) {
  auto books = download_->selectBooksByIds(bookIds);
  if (books) showSingleVolumes(*books);
  return books;
}

void Shelvane::deleteSerial(SerialDTO* entry) {
  if (!entry) return;
  deleteOwnFiles(*entry);
  download_->deleteSerialByDownloadId(entry->getDownloadId());
  download_->deleteDownload(entry->getDownloadId());
}

void Shelvane::deleteSerialList(const DTOList<SerialDTO>& entries) {
  for (const auto& entry : entries)
    if (entry) deleteOwnFiles(*entry);
  const auto ids = downloadIdsOf(entries);
  download_->deleteSerialList(ids);
  download_->deleteDownloadList(ids);
}

void Shelvane::deleteSeries(SeriesDTO* entry) {
  if (!entry) return;
  deleteOwnFiles(*entry);
  download_->deleteSeriesByDownloadId(entry->getDownloadId());
  download_->deleteDownload(entry->getDownloadId());
}

void Shelvane::deleteSeriesList(const DTOList<SeriesDTO>& entries) {
  for (const auto& entry : entries)
    if (entry) deleteOwnFiles(*entry);
  const auto ids = downloadIdsOf(entries);
  download_->deleteSeriesList(ids);
  download_->deleteDownloadList(ids);
}

std::vector<std::u16string> Shelvane::insertAutoFreeBooks(DTOListPtr<BookDTO> books, int32_t shelfId) {
  std::vector<std::u16string> registered;
  if (!books) return registered;
  for (const auto& book : *books) {
    if (download_->selectDownloadByBookNum(book->getBookNum(), book->getSplitNum(), book->getFileType())) continue;
    auto row = makeBookFileKey(*book);
    row->addServiceType(DownloadDTO::kFreeBookService);
    if (!download_->insertDownload(row.get())) continue;
    book->setDownloadId(row->getId());
    book->setBookshelfId(shelfId);
    book->addBookType(BookDTO::kFreeBook);
    if (!download_->insertBook(book.get())) {
      // A download row without its book would block the next registration.
      download_->deleteDownload(row->getId());
      continue;
    }
    registered.push_back(book->getBookNum());
  }
  return registered;
}
