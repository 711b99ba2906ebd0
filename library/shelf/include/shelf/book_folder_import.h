// `BookFolderImport`: brings the book files of the shelf's own download
// folder (the `bookFolder` setting) and of the user's old book folders (the
// default shelf folder and the audio-book folder under "Book" in the
// documents folder) into the library, the download folder first.  The
// downloads, which lie directly in their folder, go on the default bookshelf
// as the store's lists put them; every old folder that holds book files
// becomes a bookshelf named after it.  Every file is read through its book
// package for title, author, publisher, adult flag, volume name and owner,
// turned into an order row named by its file's numbers and merged (a file
// the shelf downloaded that is no package, an image book's description, by
// its name alone); its cover is queued.  The migration dialog runs it at a first start and at
// the start after a damaged library list was kept aside, on a worker
// thread, so the library is rebuilt from every folder whose books it holds.
//
// Each file is handled once per run, and a file whose book file is in the
// library already is passed over.  When the store cannot be asked for a
// book's series, the rest of the run asks it no more: each such book comes
// in as a single book, so the person's books show, and the import reports
// itself incomplete, so the caller does not mark the migration done.  The
// next run asks the store again for those books and turns the volumes of a
// series into its group.  A folder's books that an earlier run placed keep
// the shelf they are on: no run makes a folder's shelf twice.
// Each file is merged in one transaction of the library, so a kill at any
// moment leaves every file either wholly imported or not at all.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "db/ref_count.h"
#include "db/sqlite.h"
#include "shelf/book_shelf.h"
#include "shelf/vantiro_shelf.h"

namespace shelf {

class BookFolderImport {
 public:
  // (total files, files handled so far, title of the current file); false stops.
  using Progress = std::function<bool(int32_t total, int32_t handled, std::u16string_view title)>;

  struct Result {
    int32_t total = 0;       // book files listed
    int32_t handled = 0;     // progress steps made
    bool completed = false;  // every file handled: not stopped, the store always answered
    // The library could not be written (a full disk, another program's
    // hold past the wait every writer makes; a hold found by the run's first
    // reads stops it before any file): the run stopped at that file, and the
    // next run brings in the rest.  What stopped it.
    bool writeFailed = false;
    SQLiteFailure writeFailure = SQLiteFailure::None;
    // Files named like books that do not open as their kind (an empty
    // file, a text, random bytes): left on disk and out of the library.
    int32_t notBooks = 0;
  };

  explicit BookFolderImport(FW::RefPtr<VantiroShelf> shelf);
  ~BookFolderImport();

  Result run(const Progress& progress = {});

  // Completes the books an import killed between its writes left as a file
  // row without its entry (older versions wrote them apart), from each
  // file's package; the number of books completed.  Run at every start, as
  // such a library may already be marked migrated.
  int32_t repairFileRowsWithoutEntry();

 private:
  enum class Outcome { GoOn, Stopped, WriteFailed };
  struct Package;

  void prepareFolders();
  void listDownloads();
  bool isDownloadFolder(const std::u16string& folder) const;
  // A file that opens as its kind: a package, or, among the shelf's
  // downloads, an image book's description (no package; its name says what
  // the library needs).  Any other is counted in notBooks_.
  bool canImport(const Package& package, const std::u16string& path);
  void scanFolder(const std::u16string& folder, std::deque<std::u16string>& list);
  int32_t listBookFiles(const std::u16string& folder, std::deque<std::u16string>& list);
  // Notes that the folder holds book files; its bookshelf is made when the
  // first of them is imported, so a run that finds every file in the library
  // already makes no new shelf.
  void shelfForFolder(const std::u16string& folder);
  // Takes for each folder the shelf its books already in the library are on.
  void findPlacedShelves(const std::deque<std::u16string>& list);
  int32_t makeShelf(const std::u16string& folder);
  bool isInLibrary(const OrderDTO& row);
  // The library's entry of a book file that stands alone on its shelf.
  FW::RefPtr<BookDTO> singleEntryOf(const OrderDTO& row);
  void turnIntoVolume(const OrderDTO& row);
  // The store could not be asked: the rest of the run asks it no more, and
  // the next run asks it for the books left ungrouped.
  void storeUnreachable();
  bool mergeWhole(const std::function<void()>& merge);
  // mergeWhole for a file of the import, waiting out another program's hold
  // as every writer does; what stopped it is kept.
  bool importWhole(const std::function<void()>& merge);
  Outcome importList(std::deque<std::u16string>& list);
  Outcome importSeriesGroup(const std::u16string& seriesNum, const std::u16string& path, const Package& package,
                            std::deque<std::u16string>& list);
  bool step(std::u16string_view title);
  int32_t shelfOf(std::u16string_view path);
  // Imports the file as a single book (the store names no series, or cannot be asked).
  Outcome importSingle(const std::u16string& path, const OrderDTO& row);

  FW::RefPtr<VantiroShelf> shelf_;
  BookShelf merge_;
  std::u16string defaultShelfFolder_;
  std::u16string libraryFolder_;
  std::u16string audioFolder_;
  std::u16string downloadFolder_;
  int32_t defaultShelfId_ = 0;
  std::deque<std::u16string> downloadFiles_;
  std::deque<std::u16string> defaultShelfFiles_;
  std::deque<std::u16string> audioFiles_;
  std::map<std::u16string, int32_t, std::less<>> folderShelves_;
  const Progress* progress_ = nullptr;
  int32_t total_ = 0;
  int32_t handled_ = 0;
  bool storeAnswers_ = true;
  bool regroup_ = false;  // an earlier run left books ungrouped
  int32_t notBooks_ = 0;
  SQLiteFailure writeFailure_ = SQLiteFailure::None;
};

}  // namespace shelf
