// The PDF player; see pdf_player.h.
#include "reader_pdf/pdf_player.h"

#include <algorithm>
#include <filesystem>
#include <variant>

#include "bookpackage/book_package.h"
#include "platform/device_context.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reader/book_metadata.h"
#include "reader/book_types.h"
#include "reader/page_turn.h"
#include "reader/reader_services.h"
#include "reader/save_failure_messages.h"
#include "reader/shown_bookmarks.h"
#include "reader/shown_percent.h"
#include "reader_epub/page_marks.h"
#include "storebook/book_kinds.h"
#include "tavik/tavik.h"

namespace Qorin {

namespace {

constexpr int32_t kMessageNoLibrary = 49;
constexpr COLORREF kPageAreaColour = 0xF2FAFC;
constexpr COLORREF kOverlayColour = 0xFF0000;  // blue
// The overlays' font: 9 points at the page surface's 96 dots per inch.
constexpr int32_t kOverlayFontHeight = -12;
constexpr int32_t kOverlayInset = 10;
constexpr int32_t kBannerWidth = 244;
constexpr int32_t kBannerHeight = 45;

std::u16string Number(int32_t value) { return lumeno::utf8ToUtf16(std::to_string(value)); }

}  // namespace

CPdfPlayer::CPdfPlayer(std::u16string bookPath)
    : COstra(std::move(bookPath)), bookType_(GetBookTypeFromPath(BookPath())) {
  ReadMetadata();
}

CPdfPlayer::~CPdfPlayer() {
  CloseBook();
  TavikFactory_free(&interfaceFonts_);
}

void CPdfPlayer::ReadMetadata() {
  ready_ = true;
  if (bookType_ == kBookBpdf) {
    companionPath_ = FindStoreCompanion(BookFolder(), BookName());
  } else if (bookType_ == kBookPpdf) {
    metadata_.title = BookName();
  }
  if (companionPath_.empty()) return;
  BookPackage* package = BookPackage_open(companionPath_.c_str());
  if (!package) return;
  metadata_ = ReadBookMetadata(package);
  BookPackage_close(&package);
}

bool CPdfPlayer::IsStorePurchase() { return lumeno::CompanionOfPath(companionPath_) == lumeno::Companion::Purchase; }

bool CPdfPlayer::IsStoreRental() { return lumeno::CompanionOfPath(companionPath_) == lumeno::Companion::Rental; }

// ---- Settings ----

void CPdfPlayer::SetDC(HDC dc) {
  dc_ = dc;
  if (!interfaceFonts_) interfaceFonts_ = TavikFactory_new(dc);
}

void CPdfPlayer::SetViewSettings(const ViewSettings& view) {
  COstra::SetViewSettings(view);
  layout_.twoPageView = view.imageTwoPageView;
  layout_.wideView = view.widePageView;
  layout_.nextPageScale = view.nextPageScale;
  layout_.nextPageFocus = view.nextPageFocus;
  layout_.pageDirection = view.pageDirection;
  layout_.whichSideIsFirst = view.whichSideIsFirst;
  layout_.UpdateGap();
}

void CPdfPlayer::SetClientSize(int32_t width, int32_t height) {
  COstra::SetClientSize(width, height);
  layout_.clientWidth = width;
  layout_.clientHeight = height;
  layout_.UpdateGap();
}

// ---- Open steps ----

bool CPdfPlayer::PrepareBook() {
  if (ready_ && opened_) return true;
  ReportProgress(5);
  if (!ready_) return false;
  if (!wrap_) wrap_ = std::make_unique<CPdfReaderWrap>(BookPath());
  opened_ = true;
  return true;
}

bool CPdfPlayer::ReadBook() {
  if (!opened_ || !wrap_) return false;
  ReportProgress(10);
  return true;
}

bool CPdfPlayer::BuildBook() {
  if (!opened_ || !wrap_) return false;
  if (layout_.pageCount < 1) {
    if (!wrap_->OpenEngine()) return false;
    layout_.pageCount = wrap_->GetPageCount();
    // The first pages until the host's first GoTo sets the real pair.
    layout_.currentPage = 0;
    layout_.rightPage = 1;
    if (layout_.twoPageView) {
      if (layout_.pageDirection != 0) {
        layout_.rightPage = layout_.whichSideIsFirst == 1 ? 1 : -1;
      } else if (layout_.whichSideIsFirst != 0) {
        layout_.currentPage = -1;
        layout_.rightPage = 0;
      }
    }
  }
  bookDetails_[0] = metadata_.title;
  bookDetails_[2] = metadata_.author;
  bookDetails_[4] = metadata_.publisher;
  bookDetails_[6] = metadata_.isbn;
  bookDetails_[7] = metadata_.fixedPrice;
  readInfo_ = Services().MakeReadInfoContext(*wrap_, BookPath(), userKey_);
  // The bookmarks are listed here, on the open's thread, so that a page
  // turn finds its pages' among them and reads no list: a list may take
  // long while another program holds the notes file.
  if (readInfo_) readInfo_->LoadBookmarks();
  // A player given a page surface opens the book at its last-read page:
  // those pages unpack their fonts and pictures while the rest of the open
  // and the window's first steps go on, and the overlays' font is looked up
  // meanwhile.  One opened without a surface draws nothing.
  if (dc_) wrap_->PreparePages(LastReadPages());
  AttachStoreContext(userKey_);
  if (dc_) OverlayFont();
  return true;
}

// The last-read place.  Stored: in the library's reading-notes table, the
// page as its own position, written by SaveReadPosition when the book is
// closed or handed over.  Read: at the open, so the pages about it are
// prepared first (LastReadPages), and again when applied.  Applied: by the
// host's first Show (LastRead) after the open.
int32_t CPdfPlayer::LastReadPage() const {
  return readInfo_ ? wrap_->GetPageMarkPosition(readInfo_->LoadLastReadPage()).value : 0;
}

std::vector<int32_t> CPdfPlayer::LastReadPages() const {
  PdfPageLayout shown = layout_;
  shown.currentPage = LastReadPage();
  shown.NormalisePages();
  std::vector<int32_t> pages;
  if (shown.IsPage(shown.currentPage)) pages.push_back(shown.currentPage);
  if (shown.twoPageView && shown.IsPage(shown.rightPage)) pages.push_back(shown.rightPage);
  return pages;
}

int32_t CPdfPlayer::Paginate() { return opened_ && wrap_ ? wrap_->GetPageCount() : 0; }

void CPdfPlayer::CloseBook() {
  DetachStoreContext();
  if (wrap_) {
    // The notes hold the wrapper: they go first.
    readInfo_.reset();
    wrap_.reset();
    opened_ = false;
  }
  layout_.currentPage = 0;
  layout_.pageCount = 0;
}

void CPdfPlayer::DeleteBookFiles() {
  CloseBook();
  std::error_code ignored;
  if (bookType_ == kBookBpdf && !companionPath_.empty())
    std::filesystem::remove(std::filesystem::path(companionPath_), ignored);
  const std::filesystem::path book = lumeno::diskPath(BookPath());
  std::filesystem::remove(book, ignored);
  std::filesystem::remove(lumeno::companionPath(book, u".bri"), ignored);
}

// ---- Page moves and the view ----

bool CPdfPlayer::CanGoForward() { return wrap_ && layout_.CanGoForward(); }

bool CPdfPlayer::CanGoBack() { return wrap_ && layout_.CanGoBack(); }

PdfPageSize CPdfPlayer::PageSize(int32_t page) {
  if (!wrap_) return {};
  wrap_->GoToPage(page);
  return PdfPageSize{wrap_->GetPageWidth(), wrap_->GetPageHeight()};
}

void CPdfPlayer::LayoutPages() {
  layout_.LayoutPages([this](int32_t page) { return PageSize(page); });
}

bool CPdfPlayer::Show(const Destination& destination) {
  if (!opened_ || !wrap_) return false;
  using D = Destination;
  const PageTurn turn(layout_.twoPageView);
  int32_t& current = layout_.currentPage;
  const int32_t last = layout_.pageCount - 1;
  bool layout = true;
  // A redraw for changed settings, or for an anchor (a PDF book has none),
  // keeps a view the user zoomed or scrolled.
  const auto keepMovedView = [&] { layout = !viewMoved_; };
  std::visit(ForEachPlace{
                 [&](const D::FirstPage&) { current = 0; },
                 [&](const D::Turn& to) {
                   // A right-to-left book turns forward to lower pages.
                   const bool higher = (to.step > 0) == (layout_.pageDirection == 0);
                   current = higher ? turn.Next(current, last) : turn.Previous(current);
                 },
                 [&](const D::LastPage&) { current = last; },
                 [&](const D::Page& to) { current = to.page.value; },
                 // A PDF book's reading position is its page.
                 [&](const D::Position& at) { current = at.position.value; },
                 [&](const D::LastRead&) {
                   current = LastReadPage();
                   if (const int32_t unread = readInfo_ ? readInfo_->TakePlaceUnreadNotice() : 0) ReportMessage(unread);
                 },
                 // A new font changes nothing a PDF page shows; "no place" is
                 // 0 here too, as the host has always sent it.
                 [&](const D::Relayout& relayout) {
                   if (relayout.change == D::Change::Font && (!relayout.place || relayout.place->value == 0))
                     keepMovedView();
                 },
                 [&](const D::Anchor&) { keepMovedView(); },
                 // A PDF book's contents lead to pages.
                 [&](const D::Link&) { keepMovedView(); },
                 [](const D::PaperPage&) {},
                 [](const D::Bookmark&) {},
                 [](const D::Stay&) {},
             },
             destination.where);
  viewMoved_ = false;
  layout_.NormalisePages();
  if (layout) LayoutPages();
  return true;
}

void CPdfPlayer::SetZoom(double zoom) {
  viewMoved_ = true;
  layout_.zoom = float(zoom);
  layout_.ZoomView();
}

void CPdfPlayer::ScrollBy(int32_t dx, int32_t dy) {
  viewMoved_ = true;
  layout_.ScrollView(dx, dy);
}

// ---- Drawing ----

void CPdfPlayer::DrawPage(HDC dc, const RECT& pageRect) {
  if (!dc) return;
  dc_ = dc;
  layout_.titleBand = layout_.wideView ? 0 : PdfPageLayout::kTitleBand;
  RECT pageArea = pageRect;
  pageArea.bottom -= layout_.titleBand;
  dc->fillRect(pageArea, kPageAreaColour);
  if (wrap_) {
    if (layout_.twoPageView)
      DrawSpread(pageArea);
    else
      DrawSinglePage(pageArea);
    if (wrap_->IsAdult()) {
      const int32_t room = layout_.twoPageView ? pageArea.right / 2 - 8 : pageArea.right;
      const int32_t width = std::min(kBannerWidth, room);
      DrawAdultBadge(dc, RECT{pageArea.right - width, pageArea.top, pageArea.right, pageArea.top + kBannerHeight},
                     interfaceFonts_);
    }
  }
  DrawOverlays(dc, pageRect);
  shownPage_ = LabelPage() + 1;
}

int32_t CPdfPlayer::LabelPage() const {
  // The empty half of a spread is no page: the page beside it names it.
  return layout_.twoPageView && !layout_.IsPage(layout_.currentPage) ? layout_.rightPage : layout_.currentPage;
}

void CPdfPlayer::DrawSinglePage(const RECT& pageArea) {
  if (!layout_.IsPage(layout_.currentPage)) return;
  const RECT& view = layout_.view;
  POINT destination{pageArea.left, pageArea.top};
  const int32_t areaWidth = pageArea.right - pageArea.left;
  const int32_t areaHeight = pageArea.bottom - pageArea.top;
  if (areaWidth > view.right - view.left) destination.x += (areaWidth - (view.right - view.left)) / 2;
  // A page lower than the area stands in its middle, as a spread does.
  if (areaHeight > view.bottom - view.top) destination.y += (areaHeight - (view.bottom - view.top)) / 2;
  wrap_->GoToPage(layout_.currentPage);
  wrap_->DrawPage(dc_, layout_.contentSize, view, destination);
}

void CPdfPlayer::DrawSpread(const RECT& pageArea) {
  RECT target = pageArea;
  RECT view = layout_.view;
  const int32_t areaWidth = pageArea.right - pageArea.left;
  const int32_t areaHeight = pageArea.bottom - pageArea.top;
  const int32_t viewWidth = view.right - view.left;
  const int32_t viewHeight = view.bottom - view.top;
  if (areaWidth > viewWidth) {
    target.left += (areaWidth - viewWidth) / 2;
    target.right += (areaWidth - viewWidth) / 2;
  }
  if (areaHeight > viewHeight) {
    target.top += (areaHeight - viewHeight) / 2;
    target.bottom += (areaHeight - viewHeight) / 2;
  }
  const SIZE left = layout_.Zoomed(layout_.leftSize);
  const int32_t gap = layout_.gap;
  if (view.left < left.cx) {
    const RECT source{view.left, view.top, std::min(left.cx, view.left + (target.right - target.left)), view.bottom};
    if (layout_.IsPage(layout_.currentPage)) {
      wrap_->GoToPage(layout_.currentPage);
      wrap_->DrawPage(dc_, left, source, POINT{target.left, target.top});
    }
    target.left += gap + (source.right - source.left);
    view.left += gap + (source.right - source.left);
  }
  // The view in the right page's coordinates.
  view.left -= left.cx + gap;
  view.right -= left.cx + gap;
  if (!layout_.IsPage(layout_.rightPage)) return;
  const SIZE right = layout_.Zoomed(layout_.rightSize);
  if (view.right > right.cx) return;
  const int32_t targetWidth = target.right - target.left;
  const int32_t sourceLeft = view.right - view.left < targetWidth ? 0 : view.right - targetWidth;
  wrap_->GoToPage(layout_.rightPage);
  wrap_->DrawPage(dc_, right, RECT{sourceLeft, view.top, view.right, view.bottom}, POINT{target.left, target.top});
}

ITavik* CPdfPlayer::OverlayFont() {
  if (!View().showImgRatio && !View().showIBPage) return nullptr;
  return TavikFactory_getTavik(interfaceFonts_, u"굴림", kOverlayFontHeight, 400, 0);
}

void CPdfPlayer::DrawOverlays(HDC dc, const RECT& pageRect) {
  ITavik* font = OverlayFont();
  if (!font) return;
  const COLORREF previousColour = dc->setTextColor(kOverlayColour);
  const int previousMode = dc->setBkMode(TRANSPARENT);
  if (View().showImgRatio) {
    const std::u16string text = Number(int32_t(layout_.zoom * 100)) + u"%";
    RECT line{pageRect.left + kOverlayInset, pageRect.top + kOverlayInset, pageRect.right, pageRect.bottom};
    Tavik_draw(font, text.c_str(), int32_t(text.size()), dc, &line, DT_LEFT);
  }
  if (View().showIBPage) {
    const std::u16string text = Number(LabelPage() + 1) + u" / " + Number(layout_.pageCount);
    SIZE size{};
    Tavik_getSize(font, text.c_str(), int32_t(text.size()), &size);
    const int32_t bottom = pageRect.bottom - layout_.titleBand - kOverlayInset;
    RECT line{pageRect.left + kOverlayInset, bottom - size.cy, pageRect.right, bottom};
    Tavik_draw(font, text.c_str(), int32_t(text.size()), dc, &line, DT_LEFT);
  }
  dc->setBkMode(previousMode);
  dc->setTextColor(previousColour);
}

// ---- Reading notes ----

std::vector<BookmarkItem> CPdfPlayer::ShownBookmarks() {
  if (!wrap_ || !readInfo_) return {};
  std::vector<PageIndex> pages;
  if (layout_.IsPage(layout_.currentPage)) pages.push_back(PageIndex{layout_.currentPage});
  if (layout_.twoPageView && layout_.IsPage(layout_.rightPage)) pages.push_back(PageIndex{layout_.rightPage});
  return BookmarksOnPages(*readInfo_, *wrap_, pages);
}

const std::vector<BookmarkItem>& CPdfPlayer::GetBookmarkList() {
  return readInfo_ ? readInfo_->LoadBookmarks() : noBookmarks_;
}

const std::vector<CScrap>& CPdfPlayer::GetScrapList() { return readInfo_ ? readInfo_->LoadScraps() : noScraps_; }

bool CPdfPlayer::IsPageBookmarked() { return !ShownBookmarks().empty(); }

bool CPdfPlayer::AddBookmark(int32_t value) {
  if (!wrap_ || !readInfo_ || !readInfo_->HasLibraryTable()) {
    ReportMessage(kMessageNoLibrary);
    return false;
  }
  // The button toggles.  Whether the shown pages hold a bookmark is read
  // from the notes themselves, so an insert the library refuses for any
  // other reason never deletes a bookmark.
  if (IsPageBookmarked()) {
    RemoveBookmarks(value);
    return false;
  }
  // A spread is marked by its right-hand page, or by its only page.
  const int32_t page =
      layout_.twoPageView && layout_.IsPage(layout_.rightPage) ? layout_.rightPage : layout_.currentPage;
  if (!layout_.IsPage(page)) return false;
  BookmarkItem item;
  item.totalPositions = layout_.pageCount;
  item.position = page;
  item.page = page;
  const bool added = readInfo_->AddBookmark(item);
  if (!added) ReportMessage(readInfo_->NotSavedMessage(kMessageBookmarksNotSaved));
  return added;
}

void CPdfPlayer::RemoveBookmarks(int32_t) {
  for (const BookmarkItem& bookmark : ShownBookmarks()) readInfo_->DeleteBookmark(bookmark);
}

void CPdfPlayer::ShowContents() {
  const auto& run = Services().dialogs.contents;
  if (wrap_ && run) run(*wrap_);
}

void CPdfPlayer::ShowScrapList() {
  if (!wrap_) return;
  Services().RunNoteList(NoteListRequest{wrap_.get(), readInfo_.get(), layout_.currentPage, layout_.twoPageView, true});
}

void CPdfPlayer::SaveReadPosition() {
  if (!readInfo_ || layout_.pageCount <= 0) return;
  // An empty half of a spread is no page: the nearest page is kept.
  const int32_t page = std::clamp(layout_.currentPage, 0, layout_.pageCount - 1);
  // A page's position is the page itself, and a spread of a book read right
  // to left shows its later page on the left.
  int32_t lastShown = page;
  if (layout_.twoPageView && layout_.IsPage(layout_.rightPage)) lastShown = std::max(lastShown, layout_.rightPage);
  const bool saved = readInfo_->SaveLastReadPage(
      PageIndex{page}, ShownPercent(PageIndex{lastShown}, layout_.pageCount, MarkablePosition{lastShown + 1},
                                    MarkablePosition{layout_.pageCount}));
  if (!saved) ReportMessage(readInfo_->NotSavedMessage(kMessagePositionNotSaved));
}

// ---- Factory ----

std::unique_ptr<COstra> MakePdfPlayer(std::u16string_view bookPath) {
  return std::make_unique<CPdfPlayer>(std::u16string(bookPath));
}

void RegisterPdfPlayer(ReaderServices& services) { services.RegisterPlayerMaker(PlayerFamily::kPdf, &MakePdfPlayer); }

}  // namespace Qorin
