// The image-book model: source, description, page list, paper pages, cache
// folders and view settings.  See qzx_image_book.h.
//
// The description is downloaded from the store and treated as hostile:
// page names become parts of file paths and addresses, so they are letters,
// digits, "_" and "-" only, and the page count is bounded so a description
// cannot make the list exhaust memory.
#include "imagebook/qzx_image_book.h"

#include <algorithm>
#include <system_error>

#include "httpdown/http_down.h"
#include "imagebook/ini_text.h"
#include "platform/file_bytes.h"
#include "platform/ini_file.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "storebook/book_file_name.h"

namespace Qorin {
namespace {

// Given as the source, in any case, this word selects the pictures inside the package instead of a
// description file. PagePath also returns it for each page of such a book.
constexpr char16_t kLocalSource[] = u"IMAGEBOOK";
// More pages than any scanned book has; a description claiming more is refused.
constexpr int32_t kMaxPageCount = 100000;
constexpr size_t kMaxNameLength = 64;
// Checked against the file's size before it is read, so a larger file is never loaded into memory;
// the limit is 1,048,576 bytes.
constexpr uintmax_t kMaxDescriptionBytes = uintmax_t(1) << 20;
// The image address is kept in the reading-position file, so a book opened
// again from disk (without the address the store gave) still finds its
// pages.
constexpr char16_t kViewSection[] = u"iBook";
constexpr char16_t kImageAddressKey[] = u"ImageUrl";

// An empty name fails, so an optional name such as the cover has to be tested for emptiness before
// it is passed here.
bool IsPageName(std::u16string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  return std::all_of(name.begin(), name.end(), [](char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'-';
  });
}

// The decimal number a name starts with (its leading digits), as the
// store's tools number pictures; 0 when it starts otherwise.
int64_t NumberOfName(std::u16string_view name) {
  name = lumeno::trim(name);
  int64_t number = 0;
  for (char16_t c : name) {
    if (c < u'0' || c > u'9') break;
    // The cap of 2^40 keeps the next multiplication inside int64_t, yet lies well above the
    // int32_t range, so an enormous number still looks enormous to NameDistance.
    number = std::min<int64_t>(number * 10 + (c - u'0'), int64_t(1) << 40);
  }
  return number;
}

// The store's image folder of a book on a store host ("host" or "host:port").
std::u16string StoreImageFolder(std::u16string_view host, std::u16string_view bookNumber) {
  return u"https://" + std::u16string(host) + u"/ibook/" + std::u16string(bookNumber);
}

}  // namespace

// The model is borrowed, not owned: it must outlive this object, because pictures and descriptions
// are looked up through the pointer long after construction.
QzxImageBook::QzxImageBook(const QzxBook* bookModel, std::u16string readInfoPath)
    : bookModel_(bookModel), readInfoPath_(std::move(readInfoPath)) {}

QzxImageBook::~QzxImageBook() { Clear(); }

// A refused source leaves the earlier one in place. The error code overload makes an unreadable
// path count as "not a file" instead of throwing.
bool QzxImageBook::SetSource(const std::u16string& source) {
  if (source.size() <= 3) return false;
  std::error_code error;
  if (!lumeno::equalsIgnoreCase(source, kLocalSource) &&
      !std::filesystem::is_regular_file(lumeno::toNativePath(source), error))
    return false;
  source_ = source;
  return true;
}

bool QzxImageBook::Open() { return bookModel_ && Open(*bookModel_); }

bool QzxImageBook::Open(const QzxBook& bookModel) {
  // A book that is already open has to go through Clear first. Both tests are needed, since a
  // local book sets pageCount_ but leaves pages_ empty.
  if (!pages_.empty() || pageCount_ > 0 || source_.size() <= 3) return false;
  bookType_ = bookModel.type;
  if (lumeno::equalsIgnoreCase(source_, kLocalSource)) return OpenLocal(bookModel);
  return OpenDescription(bookModel);
}

// No page objects are made here: a page number leads straight into the model's images through
// PackagePicture, so code shared with described books must not index pages_ when isLocal_ is set.
bool QzxImageBook::OpenLocal(const QzxBook& bookModel) {
  if (bookModel.type != 15) return false;
  isLocal_ = true;
  pageCount_ = int32_t(std::min<size_t>(bookModel.images.size(), kMaxPageCount));
  ReadViewSettings();
  return true;
}

// The page list and page count are stored last, after every check has passed, so a failed attempt
// leaves them empty and Open may be called again. The name fields are set earlier because the
// distance and successor helpers depend on them.
bool QzxImageBook::OpenDescription(const QzxBook& bookModel) {
  const lumeno::BookFileName name = lumeno::parseBookFileName(source_, lumeno::NameReading::ImageBook);
  const std::u16string& bookNumber = name.number;
  const std::u16string& volume = name.volume;
  // Both become parts of folder and file names.
  if (!lumeno::isStoreNumber(bookNumber) || !lumeno::isStoreNumber(volume)) return false;

  const std::u16string description = ReadDescription();
  const int32_t version = IniTextGetInt(description, u"file", u"version", 0);
  // An unreadable or oversized description arrives as empty text, falls back to version 0 and is
  // refused here.
  if (version != 1) return false;
  std::u16string cover(lumeno::trim(IniTextGetString(description, u"ibook", u"cover", u"")));
  std::u16string first(lumeno::trim(IniTextGetString(description, u"ibook", u"ifnstart", u"")));
  std::u16string last(lumeno::trim(IniTextGetString(description, u"ibook", u"ifnend", u"")));
  std::u16string paperPageOne(lumeno::trim(IniTextGetString(description, u"ibook", u"pbpagestartifn", u"")));
  std::u16string bodyStart(lumeno::trim(IniTextGetString(description, u"ibook", u"bodystartifn", u"")));
  if (first.empty() || last.empty()) return false;
  if (!IsPageName(first) || (!cover.empty() && !IsPageName(cover))) return false;

  firstName_ = first;
  coverName_ = cover;
  paperPageOneName_ = paperPageOne;
  bodyStartName_ = bodyStart;
  // For this type the last name is computed and replaces the one in the description, although that
  // one must still be present. A body start of "0005" gives "0014", ten pages in all; a body start
  // that is not four characters long hands over to the first paper page.
  if (bookModel.type == 9) {
    const int64_t base = bodyStart.size() == 4 ? NumberOfName(bodyStart) : NumberOfName(paperPageOne);
    last = lumeno::u16format(u"%04d", int32_t(base + 9));
  }
  if (!IsPageName(last)) return false;
  lastName_ = last;
  // Must be set before NameDistance and NextPageName are called. Names starting with a letter or
  // underscore cannot be counted, so their distance is 0 and the book gets its first page plus any
  // cover.
  letterNames_ = last[0] >= u'A';

  const int64_t count = NameDistance(firstName_, lastName_);
  // "0001" to "0003" is a distance of 2 and so three pages. A last name numbered below the first
  // gives a negative distance and is refused.
  if (count < 0 || count >= kMaxPageCount) return false;
  int32_t pageCount = int32_t(count) + 1;

  std::error_code error;
  const std::filesystem::path root = CacheRoot();
  if (root.empty()) return false;
  const std::filesystem::path folder = root / lumeno::toNativePath(bookNumber);
  std::filesystem::create_directories(folder / "L", error);
  std::filesystem::create_directories(folder / "H", error);
  // Creation errors are not looked at one by one; what counts is that the folder exists
  // afterwards, whether it was made now or by an earlier open.
  if (!std::filesystem::is_directory(folder / "H", error)) return false;

  std::u16string imageFolder = ImageUrlFolder(ImageAddressOf(bookModel));
  // The shelf starts the reader with the book's file only.
  if (imageFolder.empty() && !storeHost_.empty()) imageFolder = StoreImageFolder(storeHost_, bookNumber);
  if (imageFolder.empty()) return false;

  std::vector<std::unique_ptr<QzxImagePage>> pages;
  auto add = [&pages](std::u16string name) {
    auto page = std::make_unique<QzxImagePage>();
    page->name = std::move(name);
    pages.push_back(std::move(page));
  };
  // The cover takes index 1 and pushes the numbered pages up by one, which ImageIndexOfPage and
  // PageOfImageIndex allow for.
  if (!cover.empty()) {
    add(cover);
    ++pageCount;
  }
  // Each later name is derived from the one before it, so the first must go in before the loop.
  // With "0001" to "0003" the loop adds "0002", "0003" and the extra "0004".
  add(first);
  // The list holds one name past the last page; it is never shown or fetched.
  for (int32_t i = 0; i < int32_t(count) + 1; ++i) add(NextPageName(pages.back()->name));

  bookNumber_ = bookNumber;
  volume_ = volume;
  version_ = version;
  cacheFolder_ = folder;
  imageFolder_ = imageFolder;
  pages_ = std::move(pages);
  pageCount_ = pageCount;
  ReadViewSettings();
  return true;
}

// The model's own address wins and is remembered; without one, the
// address remembered from an earlier open.
std::u16string QzxImageBook::ImageAddressOf(const QzxBook& bookModel) const {
  // With no reading-position file nothing can be remembered, so the model's address is returned as
  // it stands, even if empty; the caller rejects one that yields no folder.
  if (readInfoPath_.empty()) return bookModel.imageBookLocation;
  const std::filesystem::path file = lumeno::wholePath(readInfoPath_);
  if (!ImageUrlFolder(bookModel.imageBookLocation).empty()) {
    // Comparing first avoids rewriting the file each time the same book is opened.
    if (lumeno::getPrivateProfileString(kViewSection, kImageAddressKey, u"", file) != bookModel.imageBookLocation)
      lumeno::writePrivateProfileString(kViewSection, kImageAddressKey, bookModel.imageBookLocation, file);
    return bookModel.imageBookLocation;
  }
  return lumeno::getPrivateProfileString(kViewSection, kImageAddressKey, u"", file);
}

// Values are reset first, so a book without a reading-position file does not inherit the settings
// of the one before. The ratio is stored as a whole percentage: 150 becomes 1.5, and a negative
// one becomes 0.
void QzxImageBook::ReadViewSettings() {
  showRatio = 0.0;
  cropX = cropY = 0;
  if (readInfoPath_.empty()) return;
  const std::filesystem::path file = lumeno::wholePath(readInfoPath_);
  showRatio = lumeno::getPrivateProfileInt(kViewSection, u"ShowRatio", 0, file) / 100.0;
  cropX = lumeno::getPrivateProfileInt(kViewSection, u"SrcCutPtX", 0, file);
  cropY = lumeno::getPrivateProfileInt(kViewSection, u"SrcCutPtY", 0, file);
  if (showRatio < 0) showRatio = 0.0;
}

// Other book types get empty text, which OpenDescription then refuses at its version check.
std::u16string QzxImageBook::ReadDescription() const {
  if (source_.empty() || !bookModel_) return {};
  const int32_t type = bookModel_->type;
  if (type != 4 && type != 7 && type != 8 && type != 9) return {};
  return ReadDescriptionFile(lumeno::toNativePath(source_));
}

std::u16string QzxImageBook::ReadDescriptionFile(const std::filesystem::path& file) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(file, error);
  if (error || size > kMaxDescriptionBytes) return {};
  const auto bytes = lumeno::readFileBytes(file);
  return bytes ? lumeno::cp949ToUtf16(*bytes) : std::u16string();
}

std::u16string QzxImageBook::DescriptionTitle(std::u16string_view description) {
  return std::u16string(lumeno::trim(IniTextGetString(description, u"ibook", u"title", u"")));
}

// "0009" gives "0010". Four digits are a minimum width, so "9999" goes on to "10000". Letter names
// have no successor and give an empty name.
std::u16string QzxImageBook::NextPageName(std::u16string_view name) const {
  if (letterNames_) return {};
  return lumeno::u16format(u"%04d", int32_t(NumberOfName(name) + 1));
}

int32_t QzxImageBook::NameDistance(std::u16string_view first, std::u16string_view second) const {
  if (letterNames_) return 0;
  // The two numbers can differ by up to 2^40, so the difference is clamped before it is narrowed.
  return int32_t(std::clamp<int64_t>(NumberOfName(second) - NumberOfName(first), INT32_MIN, INT32_MAX));
}

// The base is the image index of paper page 1. With first name "0001", paper page one at "0005"
// and a cover, it is 4 + 1 + 1 = 6, so paper page 3 is image 8. Results are held between 1 and the
// page count.
int32_t QzxImageBook::ImageIndexOfPage(int32_t paperPage) const {
  const int32_t base = NameDistance(firstName_, paperPageOneName_) + 1 + (coverName_.empty() ? 0 : 1);
  int32_t index = paperPage == 1 ? base : base + paperPage - 1;
  if (index < 1) index = 1;
  return std::min(index, pageCount_);
}

// The reverse of ImageIndexOfPage: with a base of 6, image 8 is paper page 3, and images before
// the base report page 1. The upper limit is the paper page of the last image, 15 for a book of 20
// images.
int32_t QzxImageBook::PageOfImageIndex(int32_t pageIndex) const {
  const int32_t base = NameDistance(firstName_, paperPageOneName_) + 1 + (coverName_.empty() ? 0 : 1);
  const int32_t page = pageIndex >= base ? pageIndex - base + 1 : 1;
  return std::min(page, pageCount_ - base + 1);
}

// Drops the last slash and what follows it; PagePath puts its own slash back. The prefix test
// ignores case and lets https through as well.
std::u16string QzxImageBook::ImageUrlFolder(std::u16string_view imageAddress) {
  imageAddress = lumeno::trim(imageAddress);
  if (imageAddress.size() < 4 || !lumeno::startsWithIgnoreCase(imageAddress, u"http")) return {};
  const size_t slash = imageAddress.rfind(u'/');
  if (slash == std::u16string_view::npos) return {};
  return std::u16string(imageAddress.substr(0, slash));
}

// An empty result means there is no application data folder, and OpenDescription then refuses the
// book.
std::filesystem::path QzxImageBook::CacheRoot() {
  const std::filesystem::path data = lumeno::appDataFolder();
  if (data.empty()) return {};
  return data / "Lumeno" / "iBook";
}

// Returns 1 once removal has been attempted, whatever came of it; 0 only says that the path was
// empty.
int32_t QzxImageBook::DeleteFolder(const std::filesystem::path& path) {
  if (path.empty()) return 0;
  std::error_code error;
  std::filesystem::remove_all(path, error);
  return 1;
}

// Address and cache path share one file name, so a page is stored under the name it has on the
// server. Book "123", volume "01", quality "H" and page "0005" give "12301H0005.qzi" inside the
// "H" folder. The bound on pageCount_ keeps out the extra name at the end of the list.
std::u16string QzxImageBook::PagePath(int32_t pageIndex, char16_t quality, int32_t kind) const {
  if (isLocal_) return kLocalSource;
  if (pageIndex < 1 || pageIndex > pageCount_ || size_t(pageIndex) > pages_.size()) return {};
  const std::u16string q(1, quality);
  const std::u16string fileName =
      bookNumber_ + volume_ + q + std::u16string(lumeno::trim(pages_[pageIndex - 1]->name)) + u".qzi";
  if (kind == kPageAddress) return imageFolder_ + u"/" + q + u"/" + fileName;
  return lumeno::fromNativePath(cacheFolder_ / lumeno::toNativePath(q) / lumeno::toNativePath(fileName));
}

std::u16string QzxImageBook::PageName(int32_t pageIndex) const {
  // Bounded by the list and not by the page count, so the extra last name can be read here, while
  // a local book, whose list is empty, gives an empty name.
  if (pageIndex < 1 || size_t(pageIndex) > pages_.size()) return {};
  return pages_[pageIndex - 1]->name;
}

// Local pages have no stored state: each one in range counts as on disk. For described books
// pages_ holds one entry more than pageCount_, so the range check also covers the indexing.
int32_t QzxImageBook::PageState(int32_t pageIndex) const {
  if (isLocal_) return pageIndex >= 1 && pageIndex <= pageCount_ ? int32_t(kPageOnDisk) : int32_t(kPageFailed);
  if (pageIndex < 1 || pageIndex > pageCount_) return kPageFailed;
  return pages_[pageIndex - 1]->state.load();
}

// Goes through two tables: the page picks an entry in images, and that entry is an index into
// objects. Both come from the book and are range-checked. The returned pointer belongs to the
// model and may be null.
const QzxMedia* QzxImageBook::PackagePicture(int32_t pageIndex) const {
  if (!isLocal_ || !bookModel_ || pageIndex < 1 || size_t(pageIndex) > bookModel_->images.size()) return nullptr;
  const int32_t object = bookModel_->images[pageIndex - 1];
  if (object < 0 || size_t(object) >= bookModel_->objects.size()) return nullptr;
  return bookModel_->objects[object].media.get();
}

std::optional<std::string> QzxImageBook::ReadPackagePicture(int32_t pageIndex) const {
  const QzxMedia* picture = PackagePicture(pageIndex);
  // A picture that was found implies a model, so only the package still needs testing.
  if (!picture || !bookModel_->package) return std::nullopt;
  return bookModel_->package->ReadEntry(picture->path);
}

void QzxImageBook::SetPageState(int32_t pageIndex, int32_t state) {
  // Calls for local books or out-of-range pages are ignored, so callers need not check first.
  if (!isLocal_ && pageIndex >= 1 && pageIndex <= pageCount_) pages_[pageIndex - 1]->state = state;
}

// The key goes together with the bitmap, so it can never describe a drawing that no longer exists.
void QzxImageBook::ReleaseDrawing() {
  composed.bitmap.reset();
  composed.key.clear();
  composed.size = SIZE{0, 0};
  composed.shrink = 1;
}

// The order matters: lower the running flag, cancel the transfer, join the thread, and only then
// free the pages, so the thread cannot reach a page that is gone. The destructor relies on the
// join too, as destroying a joinable std::thread ends the program.
void QzxImageBook::Clear() {
  running_ = 0;
  {
    // Held only for the cancel and released before the join; a downloader waiting for this lock
    // could otherwise never finish.
    std::lock_guard hold(transferLock_);
    if (transfer_) transfer_->Cancel();
  }
  if (downloader_.joinable()) downloader_.join();
  pages_.clear();
  pageCount_ = 0;
  ReleaseDrawing();
}

}  // namespace Qorin
