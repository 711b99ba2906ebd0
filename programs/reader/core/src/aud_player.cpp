// The audio-book player of aud_player.h.
#include "reader/aud_player.h"

#include <filesystem>

#include "bookpackage/book_package.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reader/book_metadata.h"
#include "reader/book_types.h"
#include "storebook/book_kinds.h"

namespace Qorin {
namespace {

// Describes an audio book to the reader without opening it for reading. The constructor does the
// work: it fixes the book type, looks for a store companion package beside the book and copies the
// title, author and other texts out of it. The descriptive getters then answer from those fields.
// Paging, drawing, searching and bookmarking are stubbed with fixed empty, zero or false results,
// so callers can treat this player like any other. DeleteBookFiles is the one method that changes
// the disk.
class CAudPlayer : public COstra {
 public:
  explicit CAudPlayer(std::u16string_view path) : COstra(std::u16string(path)) {
    bookType_ = GetBookTypeFromPath(BookPath());
    // Other types keep companionPath_ empty, so no metadata is read for them and the file's name
    // serves as the title.
    if (bookType_ == kBookBaud) {
      // The purchase companion is looked for before the rental one, so a book with both beside it
      // counts as a purchase.
      companionPath_ = FindStoreCompanion(BookFolder(), BookName());
    } else {
      title_ = BookName();
    }
    if (!companionPath_.empty()) ReadCompanionMetadata();
  }

  int32_t GetBookType() override { return bookType_; }
  std::u16string GetTitle() override { return title_; }
  std::u16string GetAuthor() override { return author_; }
  std::u16string GetPublisher() override { return publisher_; }
  std::u16string GetSplitName() override { return splitName_; }
  // Judged from the companion's path, not the book's, so the answer is settled at construction and
  // does not follow later changes on disk.
  bool IsStorePurchase() override { return lumeno::CompanionOfPath(companionPath_) == lumeno::Companion::Purchase; }
  bool IsStoreRental() override { return lumeno::CompanionOfPath(companionPath_) == lumeno::Companion::Rental; }
  bool IsAdult() override { return adult_; }
  bool CanCopyToDevice() override { return false; }
  std::u16string GetInfoText() override { return {}; }
  std::u16string GetBookKey() override { return {}; }
  std::u16string GetNextBookInfo(int32_t) override { return {}; }
  std::u16string GetReadInfoPath() override { return {}; }
  int32_t GetPageCount() override { return 0; }
  int32_t GetCurrentPage() override { return 0; }
  bool IsPageBookmarked() override { return false; }
  // The lists are returned by reference, so they must be members that live as long as the player,
  // although nothing here fills them.
  const std::vector<BookmarkItem>& GetBookmarkList() override { return bookmarks_; }
  const std::vector<CScrap>& GetScrapList() override { return scraps_; }
  const std::vector<StoreCoupon>& GetCouponList() override { return coupons_; }
  void SetDC(HDC) override {}
  void SetClientSize(int32_t, int32_t) override {}
  bool IsOpened() override { return false; }
  // There is no loading stage: this is true from construction on, while IsOpened stays false and
  // PrepareBook, ReadBook and BuildBook return false every time.
  bool IsReady() override { return true; }
  bool PrepareBook() override { return false; }
  bool ReadBook() override { return false; }
  bool BuildBook() override { return false; }
  int32_t GetViewKind() override { return kViewNone; }
  QzxImageBook* GetImageBook() override { return nullptr; }
  int32_t Paginate() override { return 0; }
  int32_t GetShownPage() override { return 0; }
  bool CanGoForward() override { return false; }
  bool CanGoBack() override { return false; }
  bool Show(const Destination&) override { return false; }
  void DrawPage(HDC, const RECT&) override {}
  int32_t HitTestPage(POINT) override { return 0; }
  bool HitTestContent(POINT, std::u16string&, std::vector<uint8_t>&) override { return false; }
  bool ClickLink(POINT, LinkTarget&) override { return false; }
  void ClickObject(POINT) override {}
  void ShowContents() override {}
  void ShowScrapList() override {}
  void CloseContentsList() override {}
  void CloseBookmarkList() override {}
  bool AddBookmark(int32_t) override { return false; }
  void RemoveBookmarks(int32_t) override {}
  void ShowSearch(std::u16string_view) override {}
  void CloseBook() override {}
  void SaveReadPosition() override {}
  // The book file and its reading-position file beside it, nothing else:
  // the book's place on disk is decided once, before the book is gone.
  void DeleteBookFiles() override {
    const std::filesystem::path book = lumeno::diskPath(BookPath());
    std::error_code ignored;
    // The error_code form keeps a missing or locked file from throwing, so the second removal is
    // still tried when the first one fails. The caller is not told of either failure.
    std::filesystem::remove(book, ignored);
    std::filesystem::remove(lumeno::companionPath(book, u".bri"), ignored);
  }

 private:
  void ReadCompanionMetadata() {
    // The closer runs on every way out of this method; the texts outlive the package because they
    // are copied into the fields.
    std::unique_ptr<BookPackage, lumeno::bookpackage::PackageCloser> package(BookPackage_open(companionPath_.c_str()));
    if (!package) return;
    auto meta = [&](const char16_t* key) {
      // A key the package lacks reads as an empty text.
      return lumeno::bookpackage::readMeta(package.get(), key).value_or(std::u16string());
    };
    title_ = meta(u"title");
    author_ = meta(u"author");
    publisher_ = meta(u"publisher");
    // Only a capital "Y" marks an adult book; "y" or a missing entry gives false.
    adult_ = meta(u"adult") == u"Y";
    splitName_ = meta(u"split_name");
  }

  int32_t bookType_ = 0;
  std::u16string companionPath_;
  std::u16string title_, author_, publisher_, splitName_;
  bool adult_ = false;
  std::vector<BookmarkItem> bookmarks_;
  std::vector<CScrap> scraps_;
  std::vector<StoreCoupon> coupons_;
};

}  // namespace

// The path is copied into the player, so the caller's text need not outlive this call.
std::unique_ptr<COstra> MakeAudPlayer(std::u16string_view bookPath) { return std::make_unique<CAudPlayer>(bookPath); }

}  // namespace Qorin
