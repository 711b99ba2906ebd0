// `CPdfPlayer`: the player of PDF books, ".bpdf" packages from the store
// (with their ".hsc" or ".hul" companion package holding the metadata) and
// ".ppdf" files.  The engine wrapper (pdf_reader_wrap.h) reads and draws
// the pages; the page arithmetic (pdf_page_layout.h) fits one page or a
// spread into the client area, zooms and scrolls; this class ties them to
// the reader's `COstra` interface: open steps, page moves, drawing with
// the zoom and page-number overlays and the adult banner, bookmarks
// through the book's reading-note context, and the store operations (the
// adjacent volume, its order) through the book's store context.
//
// Threads: the open steps run on the reading host's open-book thread,
// everything else on the window thread, never both at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "reader/book_metadata.h"
#include "reader/costra.h"
#include "reader/read_info_context.h"
#include "reader/reader_services.h"
#include "reader_pdf/pdf_page_layout.h"
#include "reader_pdf/pdf_reader_wrap.h"

namespace Qorin {

class ITavik;
struct TavikFactory;

class CPdfPlayer : public COstra {
 public:
  explicit CPdfPlayer(std::u16string bookPath);
  ~CPdfPlayer() override;

  int32_t GetBookType() override { return bookType_; }
  std::u16string GetTitle() override { return metadata_.title; }
  std::u16string GetAuthor() override { return metadata_.author; }
  std::u16string GetPublisher() override { return metadata_.publisher; }
  std::u16string GetSplitName() override { return metadata_.splitName; }
  // A PDF book's sale is told by its companion package (".hsc" bought,
  // ".hul" rented), not by its library record.
  bool IsStorePurchase() override;
  bool IsStoreRental() override;
  bool IsAdult() override { return metadata_.adult; }
  bool CanCopyToDevice() override { return false; }
  std::u16string GetInfoText() override { return {}; }
  std::u16string GetBookKey() override { return {}; }
  // With a store context (from the build step to the close), the adjacent
  // volume's local file from the library, which the next-volume flow opens.
  std::u16string GetNextBookInfo(int32_t which) override {
    return GetStoreContext() ? GetStoreContext()->GetNextBookInfo(which) : std::u16string();
  }
  std::u16string GetReadInfoPath() override { return {}; }
  int32_t GetPageCount() override { return layout_.pageCount; }
  // The page number shown by the last draw, from 1.
  int32_t GetCurrentPage() override { return shownPage_; }
  bool IsPageBookmarked() override;
  const std::vector<BookmarkItem>& GetBookmarkList() override;
  const std::vector<CScrap>& GetScrapList() override;
  const std::vector<StoreCoupon>& GetCouponList() override {
    return GetStoreContext() ? GetStoreContext()->GetCouponList() : noCoupons_;
  }
  void SetDC(HDC dc) override;
  // The page arithmetic takes the image books' two-page view, the wide view,
  // the page-turn scale and focus and the page order from them.
  void SetViewSettings(const ViewSettings& view) override;
  void SetClientSize(int32_t width, int32_t height) override;
  bool IsOpened() override { return opened_; }
  bool IsReady() override { return ready_; }
  bool PrepareBook() override;
  bool ReadBook() override;
  bool BuildBook() override;
  bool HasEngine() override { return wrap_ != nullptr; }
  bool HasEngineForNotes() override { return wrap_ != nullptr; }
  int32_t GetViewKind() override { return opened_ && wrap_ ? kViewPdf : kViewNone; }
  QzxImageBook* GetImageBook() override { return nullptr; }
  int32_t Paginate() override;
  // The left page of the spread, or the page, from 0.
  int32_t GetShownPage() override { return layout_.currentPage; }
  bool CanGoForward() override;
  bool CanGoBack() override;
  bool Show(const Destination& destination) override;
  void DrawPage(HDC dc, const RECT& pageRect) override;
  int32_t HitTestPage(POINT) override { return 0; }
  bool HitTestContent(POINT, std::u16string&, std::vector<uint8_t>&) override { return false; }
  bool ClickLink(POINT, LinkTarget&) override { return false; }
  void ClickObject(POINT) override {}
  // Runs the program's contents dialog over the outline.
  void ShowContents() override;
  // Runs the program's note list over this book's bookmarks only.
  void ShowScrapList() override;
  void CloseContentsList() override {}
  void CloseBookmarkList() override {}
  bool AddBookmark(int32_t value) override;
  void RemoveBookmarks(int32_t value) override;
  void ShowSearch(std::u16string_view) override {}
  double GetZoom() override { return layout_.zoom; }
  void SetZoom(double zoom) override;
  bool IsZoomedIn() override { return layout_.zoom > 1.0f; }
  void ScrollBy(int32_t dx, int32_t dy) override;
  void CloseBook() override;
  void SaveReadPosition() override;
  std::function<bool()> ServerReadPageQuestion() override {
    return readInfo_ ? readInfo_->ServerReadPageQuestion() : nullptr;
  }
  bool ServerReadPageDiffers() override { return readInfo_ && readInfo_->ServerReadPageDiffers(); }
  bool OffersStoredPlace() override { return readInfo_ && readInfo_->OffersStoredPlace(); }
  void SaveServerReadPage() override {
    if (readInfo_) readInfo_->SaveServerReadPage();
  }
  void DeclineServerReadPage() override {
    if (readInfo_) readInfo_->DeclineServerReadPage();
  }
  std::function<bool()> StoreNotesArrival() override { return readInfo_ ? readInfo_->StoreNotesArrival() : nullptr; }
  void DeleteBookFiles() override;

  // The engine wrapper while the book is prepared, for the dialogs.
  CPdfReaderWrap* Wrap() const { return wrap_.get(); }
  // The page arithmetic's state, for the dialogs and the tests.
  const PdfPageLayout& Layout() const { return layout_; }

 private:
  void ReadMetadata();
  void LayoutPages();
  PdfPageSize PageSize(int32_t page);
  void DrawSinglePage(const RECT& pageArea);
  void DrawSpread(const RECT& pageArea);
  void DrawOverlays(HDC dc, const RECT& pageRect);
  // The overlays' font; null when the overlays are off or the font is missing.
  ITavik* OverlayFont();
  // The page the reading notes last left the book at (0 without notes).
  int32_t LastReadPage() const;
  // The pages a move to the last-read page shows: that page, or its spread.
  std::vector<int32_t> LastReadPages() const;
  // The page the page number names: the left page of a spread unless that
  // half is empty.
  int32_t LabelPage() const;
  // The stored bookmarks of the pages shown now: the page, or both pages
  // of the spread.
  std::vector<BookmarkItem> ShownBookmarks();

  int32_t bookType_ = 0;
  std::u16string companionPath_;
  BookMetadata metadata_;  // from the companion; a ".ppdf" book is titled by its file name
  // The owner member number handed to the reading notes and the store
  // context: a PDF book keeps none (the library's owner of the book holds).
  std::u16string userKey_;
  HDC dc_ = nullptr;
  TavikFactory* interfaceFonts_ = nullptr;
  bool ready_ = false;
  bool opened_ = false;
  bool viewMoved_ = false;
  int32_t shownPage_ = 0;
  std::unique_ptr<CPdfReaderWrap> wrap_;
  std::unique_ptr<ReadInfoContext> readInfo_;
  PdfPageLayout layout_;
  std::vector<BookmarkItem> noBookmarks_;
  std::vector<CScrap> noScraps_;
  std::vector<StoreCoupon> noCoupons_;
};

// The factory's maker of PDF players.
std::unique_ptr<COstra> MakePdfPlayer(std::u16string_view bookPath);

// Hands the player factory its maker of PDF players; the program calls it
// once at start-up, before the first book is asked for.
void RegisterPdfPlayer(ReaderServices& services);

}  // namespace Qorin
