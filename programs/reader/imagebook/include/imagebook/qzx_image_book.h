// QzxImageBook: the image-book model of an open image book (comics and
// scanned books whose pages are whole-page pictures).  The own-format book
// model (QzxBook) owns one through its QzxImageBookModel interface.
//
// A web image book (book types 7, 8, 9) is a small description file that
// names the first and last page pictures; the pictures live on the store's
// image server, one ".qzi" file per page, and a downloader thread of this
// object fetches them into a per-book cache folder under the application
// data ("Lumeno/iBook/<book number>/H").  The image server's address comes
// with a store link; a book opened from disk uses the one an earlier open
// remembered, else the store's own image folder for the book on the store
// host the reader is set up with.  An image book inside a book
// package (type 15, source "IMAGEBOOK") has its pictures in the package.
//
// This file gives the model: the description, the page list, paper-page
// numbers, the view settings read from the reading-position file, and the
// composed picture the page drawing keeps here.  The downloader is in
// image_page_download.cpp, the drawing in image_page_drawing.h.
//
// Threads: open, settings and drawing belong to whichever thread drives the
// player; the downloader thread shares only the page states, the requested
// page and the running flag (atomics).  The page list is never changed
// while the downloader runs: Clear stops and joins it first.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/bitmap.h"
#include "xmlbook/qzx_book.h"

namespace lumeno {
class CHttpDown;
}

namespace Qorin {

// Download states of a page.  A page that ends without a picture to show
// either never came (kPageFailed: no reply, a transfer broken off) or came
// from the store as something that cannot be shown (kPageUnusable: a refusal
// such as 404 or 500, a web page, bytes that do not decode, a picture too
// large), so the reader can tell the person which of the two happened.
enum QzxPageState : int32_t {
  kPageNew = 0,
  kPageFetching = -1,
  kPageOnDisk = 1,
  kPageFailed = -2,
  kPageUnusable = -3,
};
// Whether a page's download ended without a picture to show.
inline bool IsPageFailure(int32_t state) { return state == kPageFailed || state == kPageUnusable; }

struct QzxImagePage {
  std::u16string name;  // the picture's base name, e.g. "0007"
  std::atomic<int32_t> state{kPageNew};
};

// PagePath kinds.
enum QzxPagePathKind : int32_t { kPageAddress = 1, kPageFile = 2 };

// The picture the page drawing composed last, kept until its key changes.
// Its bitmap holds the spread at 1/shrink of its size in picture pixels, so a
// huge page drawn small costs its drawn size; the ratio, the offsets and the
// page size the reader sees are measured on `size`.
struct QzxComposedPage {
  std::unique_ptr<lumeno::Bitmap> bitmap;
  std::u16string key;
  SIZE size{0, 0};  // the spread in picture pixels
  int32_t shrink = 1;
  SIZE remembered{0, 0};  // the size of the last picture read
};

class QzxImageBook final : public QzxImageBookModel {
 public:
  // Free space on the cache folder's volume, in bytes; none when unknown.
  using FreeSpaceFunction = std::function<std::optional<uintmax_t>(const std::filesystem::path&)>;
  // Called on the downloader thread when a page's file arrived or failed.
  using PageCallback = std::function<void(int32_t page, int32_t state)>;

  // `bookModel`, when given, must outlive this object's open life.
  // `readInfoPath` is the book's reading-position file (ReadInfoPathOf, read
  // whole), which keeps the view state and the image address; empty keeps
  // neither.
  explicit QzxImageBook(const QzxBook* bookModel = nullptr, std::u16string readInfoPath = {});
  ~QzxImageBook() override;
  QzxImageBook(const QzxImageBook&) = delete;
  QzxImageBook& operator=(const QzxImageBook&) = delete;

  // --- QzxImageBookModel --------------------------------------------------
  // A path of more than 3 characters that is "IMAGEBOOK" (any case) or an
  // existing file.
  bool SetSource(const std::u16string& source) override;
  // Open with the book model given at construction.
  bool Open() override;
  void StartDownload() override { StartDownloader(); }

  // The store host ("host" or "host:port") whose image folder,
  // "https://<host>/ibook/<book number>", serves the pages when neither the
  // book model nor an earlier open gives an image address; none by default.
  // Set before Open.
  void SetStoreHost(std::u16string host) { storeHost_ = std::move(host); }

  // Lists the pages, makes the cache folders and reads the view settings.
  // Fails on an object that already has pages.
  bool Open(const QzxBook& bookModel);
  // The description file's text (CP949 on disk); empty when it cannot be
  // read or the model's type keeps none.
  std::u16string ReadDescription() const;
  // A description file's text (CP949 on disk, at most 1 MiB); empty when it
  // cannot be read.
  static std::u16string ReadDescriptionFile(const std::filesystem::path& file);
  // The book's title a description names ("title" of section "ibook",
  // trimmed); empty when it names none.
  static std::u16string DescriptionTitle(std::u16string_view description);

  // Paper-book page numbers and 1-based page indexes.
  int32_t ImageIndexOfPage(int32_t paperPage) const;
  int32_t PageOfImageIndex(int32_t pageIndex) const;
  // The next numbered name ("%04d" of the number plus one); empty for
  // letter names.
  std::u16string NextPageName(std::u16string_view name) const;
  // How many names lie from `first` to `second`; 0 for letter names.
  int32_t NameDistance(std::u16string_view first, std::u16string_view second) const;

  // Stops and joins the downloader, frees the pages and the composed picture.
  void Clear();
  void ReleaseDrawing();

  // The page's server address (kPageAddress) or cached file (kPageFile) in
  // quality folder `quality` ('H'); empty outside 1..page count, "IMAGEBOOK"
  // for a book inside a package.
  std::u16string PagePath(int32_t pageIndex, char16_t quality, int32_t kind) const;
  // The image server's folder of a book's image address: the part before its
  // last "/" when the address starts with "http" (any case); else empty.
  static std::u16string ImageUrlFolder(std::u16string_view imageAddress);
  // Removes a folder and everything in it; 1, or 0 for an empty path.
  static int32_t DeleteFolder(const std::filesystem::path& path);
  // "<application data>/Lumeno/iBook".
  static std::filesystem::path CacheRoot();

  // --- downloader (image_page_download.cpp) -----------------------------
  // Starts the page downloader at `firstPage` (the reader's first page
  // unless it reopens elsewhere) unless it runs.
  void StartDownloader(int32_t firstPage = 1);
  // The downloader's loop; runs on its thread.
  void DownloadPages();
  // The page the reader waits for (1..page count); the downloader turns to
  // it after the page it is fetching.
  void RequestPage(int32_t page);
  int32_t RequestedPage() const { return requestedPage_.load(); }
  bool IsDownloading() const { return running_.load() == 1; }
  void SetFreeSpaceFunction(FreeSpaceFunction function) { freeSpace_ = std::move(function); }
  // Set before StartDownloader.
  void SetPageCallback(PageCallback callback) { pageCallback_ = std::move(callback); }

  // --- queries ------------------------------------------------------------
  int32_t PageCount() const { return pageCount_; }
  // The download state of a 1-based page; kPageFailed outside the book.
  int32_t PageState(int32_t pageIndex) const;
  // Sets a page's state: the drawing marks a page whose file does not
  // decode as unusable.  Ignored outside the book and for package books.
  void SetPageState(int32_t pageIndex, int32_t state);
  const std::u16string& Source() const { return source_; }
  bool IsLocal() const { return isLocal_; }
  bool HasLetterNames() const { return letterNames_; }
  const std::u16string& BookNumber() const { return bookNumber_; }
  const std::u16string& Volume() const { return volume_; }
  const std::u16string& CoverName() const { return coverName_; }
  const std::filesystem::path& CacheFolder() const { return cacheFolder_; }
  const std::u16string& ImageFolderAddress() const { return imageFolder_; }
  const std::u16string& ReadInfoPath() const { return readInfoPath_; }
  // The page's picture name; empty outside the list.
  std::u16string PageName(int32_t pageIndex) const;
  // A package book's picture of a page: its Image object's path and
  // declared size; none outside the book, for description books, or when
  // the model has no such object.
  const QzxMedia* PackagePicture(int32_t pageIndex) const;
  // The bytes of a package book's page picture; none when unreadable.
  std::optional<std::string> ReadPackagePicture(int32_t pageIndex) const;

  // --- view state shared with the page drawing ----------------------------
  double showRatio = 0.0;  // 0: fit to the window
  int32_t cropX = 0;
  int32_t cropY = 0;
  bool enlarged = false;
  QzxComposedPage composed;

 private:
  bool OpenDescription(const QzxBook& bookModel);
  bool OpenLocal(const QzxBook& bookModel);
  void ReadViewSettings();
  std::u16string ImageAddressOf(const QzxBook& bookModel) const;
  void RemoveOtherCaches() const;
  // One page's fetch; its new state, or none when the downloader was stopped.
  std::optional<int32_t> FetchPage(int32_t pageIndex);

  const QzxBook* bookModel_;
  std::u16string source_;
  bool isLocal_ = false;
  int32_t bookType_ = 0;
  std::vector<std::unique_ptr<QzxImagePage>> pages_;
  int32_t pageCount_ = 0;
  int32_t version_ = 1;
  std::u16string lastName_, firstName_, coverName_, paperPageOneName_, bodyStartName_;
  std::u16string bookNumber_, volume_;
  bool letterNames_ = false;
  std::u16string imageFolder_;
  std::u16string storeHost_;
  std::filesystem::path cacheFolder_;
  std::u16string readInfoPath_;

  std::atomic<int32_t> running_{0};
  std::atomic<int32_t> requestedPage_{1};
  std::thread downloader_;
  std::mutex transferLock_;                // guards transfer_
  lumeno::CHttpDown* transfer_ = nullptr;  // the request under way, for Clear to cancel
  FreeSpaceFunction freeSpace_;
  PageCallback pageCallback_;
};

}  // namespace Qorin
