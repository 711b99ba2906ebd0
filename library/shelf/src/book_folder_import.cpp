// The book-folder import: listing the shelf's download folder and the old
// folders, one bookshelf per old folder of books, and each file merged as a
// serial episode, a single book or a volume of its series.
#include "shelf/book_folder_import.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <system_error>

#include "bookpackage/book_package.h"
#include "db/sqlite.h"
#include "db/write_waiting_out_holds.h"
#include "platform/file_bytes.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shelf/order_list.h"
#include "shelf/shelf_time.h"
#include "storebook/book_file_name.h"
#include "storebook/book_folders.h"
#include "storebook/book_kinds.h"

namespace shelf {
namespace {

namespace fs = std::filesystem;

bool hasBookExtension(std::u16string_view name) {
  const lumeno::BookKind* kind = lumeno::bookKindOfPathExactly(name);
  return kind && (kind->uses & lumeno::kOldFolderImport);
}

// A file the shelf saved: under its letter's own extension, in the lower
// case the shelf writes.
bool isSavedBookFile(std::u16string_view name) { return !lumeno::DownloadedFileLetter(name).empty(); }

// The folder's path without a trailing separator, as paths joined below it
// name their parent.
std::u16string withoutTrailingSeparator(std::u16string folder) {
  while (folder.size() > 1 && lumeno::isPathSeparator(folder.back())) folder.pop_back();
  return folder;
}

// The file name without folder and extension.
std::u16string fileTitle(std::u16string_view path) {
  std::u16string_view name = lumeno::lastPathSegment(path);
  const size_t dot = name.rfind(u'.');
  return std::u16string(dot == std::u16string_view::npos ? name : name.substr(0, dot));
}

// An image book's description: a small ini text with its "[ibook]" section.
bool isImageBookDescription(std::u16string_view path) {
  constexpr std::string_view kSection = "[ibook]";
  const std::optional<std::string> text = lumeno::readFileBytes(lumeno::toNativePath(path));
  if (!text || text->size() > 64 * 1024) return false;
  return std::search(text->begin(), text->end(), kSection.begin(), kSection.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         }) != text->end();
}

std::u16string metaText(BookPackage* package, const char16_t* key) {
  char16_t* value = BookPackage_getMeta(package, key);
  std::u16string text = value ? value : u"";
  BookPackage_freeText(&value);
  return text;
}

}  // namespace

// An open book package and what the import reads from it.
struct BookFolderImport::Package {
  explicit Package(const std::u16string& path) : handle(BookPackage_open(path.c_str())) {}
  ~Package() { BookPackage_close(&handle); }
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  // The order row of the file at `path`: numbers from its title, metadata
  // from the package.  A file that is no package (an image book's
  // description) has its title for a name.
  FW::RefPtr<OrderDTO> row(const std::u16string& path) const {
    auto order = OrderDTO::create();
    lumeno::BookFileName name = lumeno::parseBookFileName(path, lumeno::NameReading::OldFolderImport);
    if (name.letter.empty()) name.letter = lumeno::DownloadedFileLetter(path);
    if (name.isSerial()) {
      order->setSerialNum(name.number);
      order->setSerialCount(name.volume);
      order->setKind(OrderDTO::kSerialEntry);
    } else {
      order->setBookNum(name.number);
    }
    order->setSplitNum(name.volume);
    order->setFileType(name.letter);
    order->setLocalFile(path);
    std::filesystem::file_time_type written;
    if (getFileTimes(path, written)) order->setFileTime(fileTimeToTime64(written));
    if (!handle) {
      order->setTitle(fileTitle(path));
      return order;
    }
    order->setTitle(metaText(handle, u"title"));
    order->setAuthor(metaText(handle, u"author"));
    order->setPublisher(metaText(handle, u"publisher"));
    order->setSplitName(metaText(handle, u"split_name"));
    order->setAdult(lumeno::equalsIgnoreCase(metaText(handle, u"adult"), u"Y"));
    char16_t* owner = BookPackage_getOwnerMemberNumber(handle);
    order->setUserNum(owner ? owner : u"");
    BookPackage_freeText(&owner);
    return order;
  }

  BookPackage* handle;
};

BookFolderImport::BookFolderImport(FW::RefPtr<VantiroShelf> shelf)
    : shelf_(std::move(shelf)), merge_(shelf_->getLibraryRef(), fetchSeriesBookList) {}

BookFolderImport::~BookFolderImport() = default;

BookFolderImport::Result BookFolderImport::run(const Progress& progress) {
  progress_ = progress ? &progress : nullptr;
  handled_ = 0;
  storeAnswers_ = true;
  regroup_ = shelf_->getRegistry()->hasUngroupedImport();
  notBooks_ = 0;
  writeFailure_ = SQLiteFailure::None;
  Result result;
  // The shelf's first start waits for the import: its reads look at a
  // library file another program holds for a moment only, and an import
  // that cannot read the library now is not made now, rather than made on
  // what it failed to read (a shelf made twice).  Its writes wait as every
  // writer of the library does.
  const BusyWait moment(BusyWait::kWindowWaitMs);
  forgetSQLiteFailure();
  prepareFolders();
  listDownloads();
  scanFolder(defaultShelfFolder_, defaultShelfFiles_);
  scanFolder(audioFolder_, audioFiles_);
  findPlacedShelves(defaultShelfFiles_);
  findPlacedShelves(audioFiles_);
  if (lastSQLiteFailure() == SQLiteFailure::Busy) {
    result.writeFailed = true;
    result.writeFailure = SQLiteFailure::Busy;
    return result;
  }
  total_ = static_cast<int32_t>(downloadFiles_.size() + defaultShelfFiles_.size() + audioFiles_.size());
  result.total = total_;
  if (progress_ && !(*progress_)(total_, 0, {})) return result;
  Outcome outcome = Outcome::GoOn;
  for (std::deque<std::u16string>* list : {&downloadFiles_, &defaultShelfFiles_, &audioFiles_}) {
    if (outcome == Outcome::GoOn) outcome = importList(*list);
    list->clear();
  }
  // The books came back under new numbers: their notes follow them.
  shelf_->getLibrary()->pointReadInfoAtTheirBooks();
  result.handled = handled_;
  result.notBooks = notBooks_;
  result.completed = outcome == Outcome::GoOn && storeAnswers_;
  result.writeFailed = outcome == Outcome::WriteFailed;
  result.writeFailure = writeFailure_;
  if (result.completed && regroup_) shelf_->getRegistry()->setUngroupedImport(false);
  return result;
}

int32_t BookFolderImport::repairFileRowsWithoutEntry() {
  // The shelf's window waits for it at every start: a list another program
  // holds is looked at for a moment only.  What is not repaired then is
  // still a file row without its entry, which the next start repairs.
  const BusyWait moment(BusyWait::kWindowWaitMs);
  Shelvane& library = *shelf_->getLibrary();
  const auto rows = library.selectFileRowsWithoutEntry();
  if (!rows) return 0;
  // The row itself names the series, so the store is not asked.
  BookShelf repair(shelf_->getLibraryRef());
  int32_t repaired = 0;
  for (const auto& stored : *rows) {
    const std::u16string path = stored->getFileName();
    const Package package(path);
    if (!package.handle) continue;
    auto row = package.row(path);
    if (row->getKind() != OrderDTO::kSerialEntry && !stored->getSeriesNum().empty()) {
      row->setSeriesNum(stored->getSeriesNum());
      row->setKind(OrderDTO::kSeriesEntry);
    }
    const auto folderShelf = library.selectBookshelfByName(lumeno::lastPathSegment(lumeno::parentPath(path)));
    const int32_t shelfId = folderShelf ? folderShelf->getId() : 0;
    forgetSQLiteFailure();
    if (mergeWhole([&] { repair.addRow({}, *row, shelfId); })) {
      ++repaired;
    } else if (lastSQLiteFailure() == SQLiteFailure::Busy) {
      break;  // the rest would find the hold too
    }
  }
  return repaired;
}

void BookFolderImport::prepareFolders() {
  const lumeno::BookFolders folders = lumeno::bookFolders();
  defaultShelfFolder_ = folders.defaultShelf;
  libraryFolder_ = folders.library;
  audioFolder_ = folders.audioBooks;
  downloadFolder_ = withoutTrailingSeparator(shelf_->getRegistry()->getBookFolder());
  std::error_code error;
  fs::create_directories(lumeno::toNativePath(libraryFolder_), error);
  Shelvane& library = *shelf_->getLibrary();
  auto shelf = library.selectBookshelfByName(kDefaultBookshelfName);
  if (!shelf) {
    shelf = BookshelfDTO::create();
    shelf->setName(kDefaultBookshelfName);
    shelf->setSort(1);
    library.insertBookshelf(shelf.get());
  }
  defaultShelfId_ = shelf->getId();
}

// The shelf saves each download directly in its folder; what lies in the
// folder's sub-folders it did not save.
void BookFolderImport::listDownloads() {
  std::error_code error;
  for (fs::directory_iterator entry(lumeno::toNativePath(downloadFolder_), error), end; !error && entry != end;
       entry.increment(error)) {
    const std::u16string name = lumeno::fromNativePath(entry->path().filename());
    if (!entry->is_symlink(error) && entry->is_regular_file(error) && isSavedBookFile(name))
      downloadFiles_.push_back(lumeno::joinPath(downloadFolder_, name));
  }
  if (!downloadFiles_.empty()) folderShelves_[downloadFolder_] = defaultShelfId_;
}

// Also when the setting names one of the old folders in another spelling.
bool BookFolderImport::isDownloadFolder(const std::u16string& folder) const {
  std::error_code error;
  return fs::equivalent(lumeno::toNativePath(folder), lumeno::toNativePath(downloadFolder_), error);
}

// Named like a book is not enough: an empty file, a text or random bytes
// under a book's name would come back as a book that never opens.
bool BookFolderImport::canImport(const Package& package, const std::u16string& path) {
  if (package.handle) return true;
  const bool description = lumeno::parentPath(path) == downloadFolder_ &&
                           lumeno::DownloadedFileLetter(path) == lumeno::kImageBookLetter &&
                           isImageBookDescription(path);
  if (!description) ++notBooks_;
  return description;
}

void BookFolderImport::scanFolder(const std::u16string& folder, std::deque<std::u16string>& list) {
  std::error_code error;
  if (!fs::is_directory(lumeno::toNativePath(folder), error)) return;
  if (listBookFiles(folder, list) > 0) shelfForFolder(folder);
}

int32_t BookFolderImport::listBookFiles(const std::u16string& folder, std::deque<std::u16string>& list) {
  int32_t direct = 0;
  // The download folder's own files were listed with the downloads.
  const bool downloads = isDownloadFolder(folder);
  std::error_code error;
  for (fs::directory_iterator entry(lumeno::toNativePath(folder), error), end; !error && entry != end;
       entry.increment(error)) {
    const std::u16string name = lumeno::fromNativePath(entry->path().filename());
    const std::u16string path = lumeno::joinPath(folder, name);
    // Links are not followed, so a loop of folders cannot keep the walk going.
    if (entry->is_symlink(error)) continue;
    if (entry->is_directory(error)) {
      if (listBookFiles(path, list) > 0) shelfForFolder(path);
    } else if (entry->is_regular_file(error) && hasBookExtension(name) && !(downloads && isSavedBookFile(name))) {
      list.push_back(path);
      ++direct;
    }
  }
  return direct;
}

void BookFolderImport::shelfForFolder(const std::u16string& folder) { folderShelves_.emplace(folder, 0); }

void BookFolderImport::findPlacedShelves(const std::deque<std::u16string>& list) {
  Shelvane& library = *shelf_->getLibrary();
  for (const std::u16string& path : list) {
    const auto folder = folderShelves_.find(lumeno::parentPath(path));
    if (folder == folderShelves_.end() || folder->second != 0) continue;
    const lumeno::BookFileName name = lumeno::parseBookFileName(path, lumeno::NameReading::OldFolderImport);
    FW::RefPtr<BookDTO> placed;
    if (name.isSerial()) {
      if (auto entry = library.selectSerialByFile(name.number, name.volume, name.letter))
        placed = library.selectBookBySerialNum(entry->getSerialNum());
    } else if (auto book = library.selectBookByBookFile(name.number, name.volume, name.letter)) {
      placed = book;
    } else if (auto entry = library.selectSeriesByFile(name.number, name.volume, name.letter)) {
      placed = library.selectBookBySeriesNum(entry->getSeriesNum());
    }
    if (placed) folder->second = placed->getBookshelfId();
  }
}

int32_t BookFolderImport::makeShelf(const std::u16string& folder) {
  Shelvane& library = *shelf_->getLibrary();
  const std::u16string base(lumeno::lastPathSegment(folder));
  std::u16string name = base;
  for (int32_t counter = 2; library.selectBookshelfByName(name); ++counter) {
    name = lumeno::u16format(u"%s %d", base.c_str(), counter);
  }
  auto shelf = BookshelfDTO::create();
  shelf->setName(name);
  shelf->setSort(library.getBookshelfCount() + 1);
  return library.insertBookshelf(shelf.get()) ? shelf->getId() : 0;
}

int32_t BookFolderImport::shelfOf(std::u16string_view path) {
  const std::u16string folder(lumeno::parentPath(path));
  const auto found = folderShelves_.find(folder);
  if (found == folderShelves_.end()) return 0;
  if (found->second == 0) found->second = makeShelf(folder);
  return found->second;
}

// A file is in the library when its entry is: a download row alone (left by
// an older import that was killed between its writes) is merged again, and
// the merge completes it.
bool BookFolderImport::isInLibrary(const OrderDTO& row) {
  Shelvane& library = *shelf_->getLibrary();
  if (row.getKind() == OrderDTO::kSerialEntry) {
    return library.selectSerialByFile(row.getSerialNum(), row.getSplitNum(), row.getFileType()).notNull();
  }
  return library.selectBookByBookFile(row.getBookNum(), row.getSplitNum(), row.getFileType()).notNull() ||
         library.selectSeriesByFile(row.getBookNum(), row.getSplitNum(), row.getFileType()).notNull();
}

FW::RefPtr<BookDTO> BookFolderImport::singleEntryOf(const OrderDTO& row) {
  if (row.getKind() == OrderDTO::kSerialEntry) return {};
  auto book = shelf_->getLibrary()->selectBookByBookFile(row.getBookNum(), row.getSplitNum(), row.getFileType());
  if (!book || book->getItemClass() != DownloadDTO::kSingleItem) return {};
  return book;
}

void BookFolderImport::storeUnreachable() {
  storeAnswers_ = false;
  if (regroup_) return;
  // Noted before the first book comes in without its series, so a kill
  // after it still leaves the next run asking.
  shelf_->getRegistry()->setUngroupedImport(true);
  regroup_ = true;
}

// Each file goes in whole (its download row with its entry and its group's
// head) or not at all, so a kill during the import never leaves a file row
// that a later run would take for an imported book.
bool BookFolderImport::mergeWhole(const std::function<void()>& merge) {
  return shelf_->getLibrary()->runDownloadBatch([&] {
    merge();
    return true;
  });
}

bool BookFolderImport::importWhole(const std::function<void()>& merge) {
  if (writeWaitingOutHolds([&] { return mergeWhole(merge); }, [] { return false; })) return true;
  writeFailure_ = lastSQLiteFailure();
  return false;
}

bool BookFolderImport::step(std::u16string_view title) {
  ++handled_;
  return !progress_ || (*progress_)(total_, handled_, title);
}

BookFolderImport::Outcome BookFolderImport::importList(std::deque<std::u16string>& list) {
  while (!list.empty()) {
    const std::u16string path = list.front();
    list.pop_front();
    const Package package(path);
    if (!canImport(package, path)) continue;
    auto row = package.row(path);
    const bool serial = row->getKind() == OrderDTO::kSerialEntry;
    const std::u16string& number = serial ? row->getSerialNum() : row->getBookNum();
    // Files whose names cannot be store numbers, or whose type has no
    // letter, cannot be keyed in the library.
    const bool usable = lumeno::isStoreNumber(number) && !row->getFileType().empty() &&
                        (row->getSplitNum().empty() || lumeno::isStoreNumber(row->getSplitNum()));
    FW::RefPtr<BookDTO> alone;
    if (usable && isInLibrary(*row) && regroup_ && storeAnswers_) alone = singleEntryOf(*row);
    if (!usable || (isInLibrary(*row) && !alone)) {
      if (!step(row->getTitle())) return Outcome::Stopped;
      continue;
    }
    if (serial) {
      const bool goOn = step(row->getTitle());
      const int32_t shelfId = shelfOf(path);
      if (!importWhole([&] { merge_.addSerial({}, *row, shelfId); })) return Outcome::WriteFailed;
      shelf_->addCoverImageJob(number);
      if (!goOn) return Outcome::Stopped;
      continue;
    }
    std::optional<std::u16string> seriesNum;
    if (storeAnswers_) seriesNum = requestSeriesNum(number);
    if (!seriesNum) storeUnreachable();
    if (seriesNum && !seriesNum->empty()) {
      const Outcome outcome = importSeriesGroup(*seriesNum, path, package, list);
      if (outcome != Outcome::GoOn) return outcome;
    } else if (alone) {
      // Alone it was, alone it stays.
      if (!step(row->getTitle())) return Outcome::Stopped;
    } else {
      const Outcome outcome = importSingle(path, *row);
      if (outcome != Outcome::GoOn) return outcome;
    }
  }
  return Outcome::GoOn;
}

BookFolderImport::Outcome BookFolderImport::importSingle(const std::u16string& path, const OrderDTO& row) {
  const bool goOn = step(row.getTitle());
  const int32_t shelfId = shelfOf(path);
  if (!importWhole([&] { merge_.addBook({}, row, shelfId); })) return Outcome::WriteFailed;
  shelf_->addCoverImageJob(row.getBookNum());
  return goOn ? Outcome::GoOn : Outcome::Stopped;
}

// A book an earlier run brought in alone becomes a volume of its series:
// its entry goes, its download row (which its notes name) stays and is
// marked a series volume, and the series merge makes its entry and group.
void BookFolderImport::turnIntoVolume(const OrderDTO& row) {
  auto alone = singleEntryOf(row);
  if (!alone) return;
  Shelvane& library = *shelf_->getLibrary();
  library.deleteBookEntry(alone->getDownloadId());
  library.updateServiceType(alone->getDownloadId(),
                            (alone->getServiceType() & ~DownloadDTO::kClassMask) | DownloadDTO::kSeriesGroup);
}

BookFolderImport::Outcome BookFolderImport::importSeriesGroup(const std::u16string& seriesNum,
                                                              const std::u16string& path, const Package& package,
                                                              std::deque<std::u16string>& list) {
  // Asked once here, so no merge below waits on the store inside its batch.
  const DTOList<SeriesDTO>* books = merge_.getSeriesBooks(seriesNum);
  auto first = package.row(path);
  if (!books) {
    storeUnreachable();
    if (singleEntryOf(*first)) return step(first->getTitle()) ? Outcome::GoOn : Outcome::Stopped;
    return importSingle(path, *first);
  }
  if (!step(first->getTitle())) return Outcome::Stopped;
  first->setSeriesNum(seriesNum);
  first->setKind(OrderDTO::kSeriesEntry);
  const int32_t firstShelf = shelfOf(path);
  if (!importWhole([&] {
        turnIntoVolume(*first);
        merge_.addSeries({}, *first, firstShelf);
      }))
    return Outcome::WriteFailed;
  shelf_->addCoverImageJob(first->getBookNum());
  for (const auto& listed : *books) {
    const auto match = std::find_if(list.begin(), list.end(), [&](const std::u16string& candidate) {
      const lumeno::BookFileName name = lumeno::parseBookFileName(candidate, lumeno::NameReading::OldFolderImport);
      return !name.isSerial() && name.volume.size() == lumeno::kBookVolumeLength &&
             name.number == listed->getBookNum() && name.volume == listed->getSplitNum();
    });
    if (match == list.end()) continue;
    const std::u16string volumePath = *match;
    list.erase(match);
    const bool goOn = step(fileTitle(volumePath));
    const Package volume(volumePath);
    if (canImport(volume, volumePath)) {
      auto row = volume.row(volumePath);
      row->setSeriesNum(seriesNum);
      row->setKind(OrderDTO::kSeriesEntry);
      const int32_t volumeShelf = shelfOf(volumePath);
      if (!importWhole([&] {
            turnIntoVolume(*row);
            merge_.addSeries({}, *row, volumeShelf);
          }))
        return Outcome::WriteFailed;
      shelf_->addCoverImageJob(row->getBookNum());
    }
    if (!goOn) return Outcome::Stopped;
  }
  return Outcome::GoOn;
}

}  // namespace shelf
