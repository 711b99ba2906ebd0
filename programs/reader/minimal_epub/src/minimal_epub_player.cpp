// The minimal EPUB player of minimal_epub_player.h.
#include "minimal_epub/minimal_epub_player.h"

#include <algorithm>

#include "ilvane_host/epub_file_host.h"
#include "platform/device_context.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reader/book_types.h"

namespace Qorin {
namespace {

// White space around the text, in pixels.
constexpr int32_t kSideMargin = 48;
constexpr int32_t kTopMargin = 32;

// The opening steps run in order: PrepareBook opens the host, ReadBook confirms it, BuildBook
// loads the content and Paginate takes over the page count. IsOpened stays false until Paginate
// has found at least one page, and moving and drawing depend on it.
class MinimalEpubPlayer : public COstra {
 public:
  explicit MinimalEpubPlayer(std::u16string_view path) : COstra(std::u16string(path)) {}

  int32_t GetBookType() override { return GetBookTypeFromPath(BookPath()); }
  std::u16string GetTitle() override { return BookName(); }
  std::u16string GetAuthor() override { return {}; }
  std::u16string GetPublisher() override { return {}; }
  std::u16string GetSplitName() override { return {}; }
  bool IsStorePurchase() override { return false; }
  bool IsStoreRental() override { return false; }
  bool IsAdult() override { return false; }
  bool CanCopyToDevice() override { return false; }
  std::u16string GetInfoText() override { return {}; }
  std::u16string GetBookKey() override { return {}; }
  std::u16string GetNextBookInfo(int32_t) override { return {}; }
  std::u16string GetReadInfoPath() override { return {}; }
  int32_t GetPageCount() override { return host_ ? pageCount_ : 0; }
  int32_t GetCurrentPage() override { return page_; }
  bool IsPageBookmarked() override { return false; }
  // These three lists are returned by reference, so they must be members even though nothing here
  // fills them.
  const std::vector<BookmarkItem>& GetBookmarkList() override { return bookmarks_; }
  const std::vector<CScrap>& GetScrapList() override { return scraps_; }
  const std::vector<StoreCoupon>& GetCouponList() override { return coupons_; }
  void SetDC(HDC) override {}
  // Only remembers the font. PrepareBook reads it when it builds the options, so a call after that
  // does not change the book already laid out.
  void SetBaseFont(const LOGFONTW& font) override {
    fontFamily_ = font.lfFaceName;
    fontSize_ = lumeno::u16format(u"%dpx", font.lfHeight);
  }
  bool IsOpened() override { return host_ != nullptr && pageCount_ > 0; }
  bool IsReady() override { return true; }
  bool PrepareBook() override {
    ReportProgress(5);
    lumeno::EpubFileHost::Options options;
    // Margins come off both sides: a 1024 by 755 client area leaves 928 by 691 for the text. The
    // floor of 1 keeps a very small window from giving a zero or negative page size.
    options.pageWidth = std::max(ClientWidth() - 2 * kSideMargin, 1);
    options.pageHeight = std::max(ClientHeight() - 2 * kTopMargin, 1);
    // Without a base font the host's own defaults stay in force.
    if (!fontFamily_.empty()) options.fontFamily = fontFamily_;
    if (!fontSize_.empty()) options.fontSize = fontSize_;
    std::string error;
    // A failed open leaves host_ null, which the later steps test, so they report failure instead
    // of using it.
    host_ = lumeno::EpubFileHost::open(lumeno::toNativePath(BookPath()), options, &error);
    if (!host_) WriteLog(u"MakeBook Epub F : " + lumeno::utf8ToUtf16(error));
    return host_ != nullptr;
  }
  bool ReadBook() override {
    ReportProgress(10);
    return host_ != nullptr;
  }
  bool BuildBook() override {
    ReportProgress(20);
    return host_ && host_->loadAll();
  }
  bool HasEngine() override { return host_ != nullptr; }
  bool IsTextBook() override { return host_ != nullptr; }
  int32_t GetViewKind() override { return IsOpened() ? kViewEpub : kViewNone; }
  QzxImageBook* GetImageBook() override { return nullptr; }
  // Keeps the current page where it can: page 12 of a layout that now has 10 pages becomes 9. The
  // inner max keeps the upper bound at 0 for an empty book, since std::clamp needs bounds in
  // order.
  int32_t Paginate() override {
    pageCount_ = host_ ? host_->pageCount() : 0;
    page_ = std::clamp(page_, 0, std::max(pageCount_ - 1, 0));
    return pageCount_;
  }
  int32_t GetShownPage() override { return page_; }
  bool CanGoForward() override { return IsOpened() && page_ + 1 < pageCount_; }
  bool CanGoBack() override { return IsOpened() && page_ > 0; }
  // Pages count from 0 and moves stop at either end. True means that a book is open, not that the
  // page changed: next on the last page also returns true.
  bool GoTo(int32_t code, int32_t position, std::u16string_view) override {
    if (!IsOpened()) return false;
    int32_t last = pageCount_ - 1;
    switch (code) {
      case kGoFirstPage: page_ = 0; break;
      case kGoNextPage: page_ = std::min(page_ + 1, last); break;
      case kGoPreviousPage: page_ = std::max(page_ - 1, 0); break;
      case kGoLastPage: page_ = last; break;
      case kGoPageIndex: case kGoPageIndexToo: page_ = std::clamp(position, 0, last); break;
      default: break;  // no reading notes: the last-read position is the first page
    }
    return true;
  }
  void DrawPage(HDC dc, const RECT& pageRect) override {
    if (!dc || !IsOpened()) return;
    std::unique_ptr<lumeno::Bitmap> page = host_->drawPage(page_);
    if (!page) return;
    // The whole rectangle is cleared first because the bitmap covers only the part inside the
    // margins. When the host gives no bitmap, nothing is painted.
    dc->fillRect(pageRect, RGB(255, 255, 255));
    // The copy is cut at the right and bottom edges of the rectangle, which matters when it is
    // smaller than the area the page was laid out for.
    dc->bitBlt(pageRect.left + kSideMargin, pageRect.top + kTopMargin,
               std::min(page->width(), int(pageRect.right - pageRect.left - kSideMargin)),
               std::min(page->height(), int(pageRect.bottom - pageRect.top - kTopMargin)), *page, 0, 0);
  }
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
  void ReservedC() override {}
  // The count is cleared with the host so that a reopened book does not pass as opened before
  // Paginate runs. page_ is kept, and Paginate fits it to the new count.
  void CloseBook() override {
    host_.reset();
    pageCount_ = 0;
  }
  void SaveReadPosition() override {}
  void DeleteBookFiles() override {}

 private:
  std::unique_ptr<lumeno::EpubFileHost> host_;
  int32_t pageCount_ = 0;
  // Counts from 0, and stays 0 while there are no pages.
  int32_t page_ = 0;
  std::u16string fontFamily_, fontSize_;
  std::vector<BookmarkItem> bookmarks_;
  std::vector<CScrap> scraps_;
  std::vector<StoreCoupon> coupons_;
};

}  // namespace

// Stores the path without touching the book; a file that cannot be opened shows up in PrepareBook,
// not here.
std::unique_ptr<COstra> MakeMinimalEpubPlayer(std::u16string_view bookPath) {
  return std::make_unique<MinimalEpubPlayer>(bookPath);
}

}  // namespace Qorin
