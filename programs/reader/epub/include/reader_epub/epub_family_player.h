// What the EPUB player and the KPC player share: both show an EPUB
// publication through an engine wrapper, so they share the view settings
// and their pending relayouts, the page geometry, the open steps' layout,
// page moves, drawing (background, one page or a spread, footers, memo
// icons, the adult badge), hit tests and links, bookmarks, highlights and
// the reading notes.  CEpubPlayer and CKpcPlayer add only how a book is
// found, read and described.
//
// Threads: the open steps run on the reading host's open-book thread,
// everything else on the window thread, never both at once.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "reader/costra.h"
#include "reader/page_turn.h"
#include "reader/read_info_context.h"
#include "reader_epub/epub_engine_wrap.h"
#include "reader_epub/page_geometry.h"
#include "reader_epub/page_objects.h"

typedef struct BookPackage BookPackage;

namespace Qorin {

struct TavikFactory;

class CEpubFamilyPlayer : public COstra {
 public:
  ~CEpubFamilyPlayer() override;

  int32_t GetBookType() override { return bookType_; }
  std::u16string GetTitle() override { return title_; }
  std::u16string GetAuthor() override { return author_; }
  std::u16string GetPublisher() override { return publisher_; }
  std::u16string GetSplitName() override { return splitName_; }
  // Store sales are known only through a store context, which these
  // players do not hold yet: every book counts as a local file.
  bool IsStorePurchase() override { return StorePurchaseByRecord(); }
  bool IsStoreRental() override { return StoreRentalByRecord(); }
  bool IsAdult() override { return adult_; }
  bool CanCopyToDevice() override { return false; }
  std::u16string GetInfoText() override { return {}; }
  std::u16string GetBookKey() override { return {}; }
  // With a store context, the adjacent volume's local file from the
  // library, which is what the next-volume flow opens; else the package's
  // next-book number.
  std::u16string GetNextBookInfo(int32_t which) override {
    return GetStoreContext() ? GetStoreContext()->GetNextBookInfo(which) : nextBook_;
  }
  std::u16string GetReadInfoPath() override { return {}; }
  int32_t GetPageCount() override { return pageCount_; }
  int32_t GetCurrentPage() override { return currentPage_; }
  bool IsPageBookmarked() override;
  const std::vector<BookmarkItem>& GetBookmarkList() override;
  const std::vector<CScrap>& GetScrapList() override { return scraps_ ? *scraps_ : noScraps_; }
  const std::vector<StoreCoupon>& GetCouponList() override {
    return GetStoreContext() ? GetStoreContext()->GetCouponList() : coupons_;
  }
  void ReloadScrapList() override;
  void SetDC(HDC dc) override;
  // Font, line space, margins and the same-font choice wait for the next
  // relayout; the two-page and wide views for the next resize.
  void SetViewSettings(const ViewSettings& view) override;
  bool IsOpened() override { return opened_; }
  bool IsReady() override { return ready_; }
  bool BuildBook() override;
  // After a failed open: the message naming its cause, 0 when none is known.
  int32_t GetStateValue() override { return openFailure_; }
  bool HasEngine() override { return engine_ != nullptr; }
  bool HasEngineForNotes() override { return engine_ != nullptr; }
  bool IsTextBook() override { return engine_ != nullptr; }
  int32_t GetViewKind() override { return opened_ && engine_ ? kViewEpub : kViewNone; }
  QzxImageBook* GetImageBook() override { return nullptr; }
  void SetClientSize(int32_t width, int32_t height) override;
  int32_t Paginate() override;
  bool ContinueLayout() override;
  // A contents entry whose content file, or files before it, still wait
  // for their first layout: those files are laid out in slices, from the
  // first that waits; a move by page number: every file left.
  std::optional<int32_t> PrepareMove(const Destination& destination) override;
  // How long one slice of layout (a move's or an idle step's) may hold the
  // window's thread: less than a frame, so the window's own painting fits
  // beside it.  The benchmarks set it to weigh other lengths.
  static constexpr std::chrono::microseconds kFrameSlice{8000};
  void SetLayoutSliceTime(std::chrono::microseconds time) { sliceTime_ = time; }
  int32_t GetShownPage() override { return currentPage_; }
  bool CanGoForward() override;
  bool CanGoBack() override { return engine_ && currentPage_ > 0; }
  bool Show(const Destination& destination) override;
  void DrawPage(HDC dc, const RECT& pageRect) override;
  // A step that kept the pages DrawPage last showed there draws only the
  // footer band again (the page numbers and their estimates).
  RECT DrawAfterLayoutStep(HDC dc, const RECT& pageRect) override;
  int32_t HitTestPage(POINT point) override;
  bool HitTestContent(POINT point, std::u16string& imageName, std::vector<uint8_t>& imageBytes) override;
  bool ClickLink(POINT point, LinkTarget& link) override;
  void ClickObject(POINT) override {}
  // The contents, note-list and search dialogs belong to the window side,
  // which runs them over the engine wrapper.
  void ShowContents() override;
  void ShowScrapList() override;
  void CloseContentsList() override {}
  void CloseBookmarkList() override {}
  bool AddBookmark(int32_t value) override;
  void RemoveBookmarks(int32_t value) override;
  void ShowSearch(std::u16string_view word) override;
  void CloseBook() override;
  void SaveReadPosition() override;
  std::function<bool()> ServerReadPageQuestion() override {
    return notes_ ? notes_->ServerReadPageQuestion() : nullptr;
  }
  bool ServerReadPageDiffers() override { return notes_ && notes_->ServerReadPageDiffers(); }
  bool OffersStoredPlace() override { return notes_ && notes_->OffersStoredPlace(); }
  void SaveServerReadPage() override {
    if (notes_) notes_->SaveServerReadPage();
  }
  void DeclineServerReadPage() override {
    if (notes_) notes_->DeclineServerReadPage();
  }
  std::function<bool()> StoreNotesArrival() override { return notes_ ? notes_->StoreNotesArrival() : nullptr; }
  bool ObjectAtPoint(int32_t page, POINT point, EpubObjectInfo& info) override;
  void DrawSelectionBox(HDC dc, const RECT& pageRect, int32_t first, int32_t end, COLORREF colour) override;
  std::u16string GetSelectedText(int32_t first, int32_t end) override;
  void ClearSelection() override;
  void RemoveScrapMark(int32_t first, int32_t end) override;
  void ModifyScrap(const HighlightRecord& record) override;
  void AddScrap(const HighlightRecord& record, bool save) override;
  bool GetSentenceAt(int32_t page, int32_t objectIndex, int32_t ignored, EpubSentence& sentence) override;

  // The engine wrapper while the book is open, for the dialogs.
  CEpubEngineWrap* Engine() const { return engine_.get(); }
  PageGeometry Geometry() const;
  // Geometry() for the pages shown now: one page box when the current page
  // is a pre-paginated page shown alone.
  PageGeometry ShownGeometry() const;
  // The footers' numbers and figure for the pages shown now.
  FooterState ShownFooter();

 protected:
  CEpubFamilyPlayer(std::u16string bookPath, const EpubReaderApi& api);

  // Lays the book out for the first time; the page count, 0 on failure.
  virtual int32_t LayOutEngine(const LayoutRequest& layout, const LoadProgressRelay& progress) = 0;
  // Alpha of the selection box.
  virtual int32_t SelectionAlpha() const = 0;
  // Whether the book is marked for adults when drawn.
  virtual bool ShowsAdultBadge() = 0;
  // An open step that failed names its cause for GetStateValue.
  void SetOpenFailure(int32_t message) { openFailure_ = message; }
  // Removes the book, its ".bri" file and `extraFiles`.
  void DeleteFiles(const std::vector<std::u16string>& extraFiles);
  // Reads the metadata both book kinds share (title, author, publisher,
  // adult, split name, ISBN, list price) from the book package at `path`;
  // the package for the caller to read its own keys from, null when it
  // cannot be opened.  The caller closes it.
  BookPackage* ReadSharedMetadata(const std::u16string& path);

  const EpubReaderApi& api_;
  int32_t bookType_ = 0;
  std::u16string title_, author_, publisher_, splitName_, memberNumber_, nextBook_, isbn_, fixedPrice_;
  // The title becomes the publication's own once the book is built.
  bool titleFromMetadata_ = false;
  bool adult_ = false;
  bool ready_ = true;
  bool opened_ = false;
  std::unique_ptr<CEpubEngineWrap> engine_;

 private:
  enum class Relayout { Font, ClientSize, FontAndClientSize };
  LayoutRequest LayoutFor(SIZE pageSize) const;
  SIZE TextArea() const;
  void ApplyBackground();
  void ApplyTextAlign();
  // Whether a mark of the page's notes other than one overlaps the range.
  bool AnotherMarkOverlaps(int32_t start, int32_t end) const;
  // Makes the current page the first of its spread: spreads pair pages
  // from the first page, or from the second while spreadOrigin_ says so.
  void Align();
  // The page arithmetic of the view and its spreads.
  PageTurn Turns() const;
  // Shows the spread that begins with `page`, the page holding the place
  // that was read, after a relayout moved it (see spreadOrigin_).
  void KeepSpreadAt(PageIndex page);
  // Whether the spread beginning at `page` may pair its pages either way:
  // not where spreads keep sides (blank pages, pages shown alone, fixed
  // pages).
  bool PairsFreely(int32_t page);
  void RecountPages();
  // Tells, once an open, that a part of the book's text could not be read
  // (damaged, or larger than the engine takes), with the way to a fresh
  // download; whether it told now.
  bool TellUnreadable();
  // Whether the turn `where` from the shown pages passes over, or runs
  // into past the book's end, a content file the book could not read.
  bool TurnPassesRefused(const Destination::Where& where);
  void RelayoutKeepingPosition(Relayout kind, std::optional<MarkablePosition> place);
  // The pages holding a reading position, laid out.
  void ShowPosition(MarkablePosition position);
  // The reading position a destination shows, when Show finds its page by
  // one (a search hit, a note, a link's target).
  std::optional<MarkablePosition> PositionShown(const Destination& destination) const;
  // A new text area laid out around the reading position: the content
  // file holding it now, the others by ContinueLayout (or on demand).
  void ResizeAround(MarkablePosition position);
  // Lays out the content files left from a resize until every page from
  // `from` to `to` pages past the current one is at the current size; the
  // current page follows `anchor` (a reading position) as earlier files
  // change their page counts.
  void LayOutPagesAround(int32_t from, int32_t to, MarkablePosition anchor);
  // The pages shown now (both of a spread) laid out at the current size.
  void LayOutShownPages(MarkablePosition anchor);
  // Lays out every content file left, so page numbers are exact again.
  void FinishLayout();
  // One slice of the layout left, nearest to the book position `around`
  // (the shown place when none) first: content files until the slice's time
  // has passed (one at least), so the window answers between slices and a
  // huge book's steps do not each pay for a walk of all its files; the
  // shown place stays.  True while more is left.
  bool LayOutSlice(std::optional<int32_t> around = std::nullopt);
  // Marks content files as left for the slices (an open, a resize, a new font).
  void LeaveLayoutToSlices();
  // Places the stored marks whose content files the layout has reached.
  void PlaceWaitingMarks();
  // The waiting mark over exactly that range, or the list's end.
  std::vector<HighlightRecord>::iterator WaitingMark(int32_t first, int32_t end);
  // The hit box holding a client point (0 left or only, 1 right), with the
  // point made relative to it; -1 outside every box.
  int32_t HitBox(POINT point, POINT& local) const;
  // The stored bookmarks of the shown pages.
  std::vector<BookmarkItem> ShownBookmarks();
  // How far into the book the shown page or spread reaches, as the footer
  // shows it and the last-read place stores it.
  double ShownPercentNow();
  void DrawMemoIcons(HDC dc);
  void DrawFooters(HDC dc, const RECT& pageRect);

  // What a page drawing shows: the surface (context and bitmap) and
  // rectangle, each page box's page (its first position, the next page's,
  // shown alone, stale; -1s for a box past the last page) and the marks
  // placed by then.
  struct ShownPages {
    HDC dc = nullptr;
    const lumeno::Bitmap* bitmap = nullptr;
    std::array<int32_t, 4> rect{};
    std::vector<std::array<int32_t, 4>> pages;
    uint32_t marksChanged = 0;
    bool operator==(const ShownPages&) const = default;
  };
  ShownPages Shown(HDC dc, const RECT& pageRect);

  HDC dc_ = nullptr;
  TavikFactory* interfaceFonts_ = nullptr;
  // The base font and line space in the engine's terms ("15px").
  std::u16string fontFamily_, fontSize_, lineHeight_;
  bool rightToLeft_ = false;  // the book's spreads show their first page on the right
  bool relayoutPending_ = false;
  bool resizePending_ = false;
  bool layoutLeft_ = false;  // content files still laid out at an earlier size
  // The time a slice lays out content files for, and the files the last
  // slice left.
  std::chrono::microseconds sliceTime_ = kFrameSlice;
  int32_t staleLeft_ = 0;
  // The move PrepareMove prepares and how much it waited for at first (files,
  // or positions before a place).
  std::optional<Destination> preparing_;
  int32_t preparingFrom_ = 0;
  int32_t currentPage_ = 0;
  // 1 while spreads begin at odd pages: a relayout (a new font, size or
  // spacing, a resize) leaves the place read on whichever page it falls,
  // and the spread then begins with that page instead of showing the page
  // before it, already read, on the left.  Back to 0 at the book's start
  // and wherever spreads keep sides.
  int32_t spreadOrigin_ = 0;
  int32_t pageCount_ = 0;
  int32_t openFailure_ = 0;
  bool unreadableTold_ = false;  // TellUnreadable told in this open
  MarkablePosition totalPositions_;
  RECT selectionRect_{};
  std::unique_ptr<ReadInfoContext> notes_;
  // The note list as the reading-note context last loaded it; the context
  // keeps it, so a book's 100,000 notes are not copied.  Null without one.
  const std::vector<CScrap>* scraps_ = nullptr;
  std::vector<CScrap> noScraps_;
  // Stored marks given before their content files were first laid out:
  // placing one at once would lay out every file up to it on the window's
  // thread, so they wait for the idle steps (or a move) to reach them.
  std::vector<HighlightRecord> waitingMarks_;
  uint32_t marksChanged_ = 0;  // counts changes to the marks drawn over the pages
  // What the last whole DrawPage showed; none after a view change.
  std::optional<ShownPages> drawn_;
  std::vector<BookmarkItem> noBookmarks_;
  std::vector<StoreCoupon> coupons_;
};

}  // namespace Qorin
