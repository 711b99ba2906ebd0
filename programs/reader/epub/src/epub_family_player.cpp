// The shared EPUB and KPC player; see epub_family_player.h.
#include "reader_epub/epub_family_player.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <variant>

#include "bookpackage/book_package.h"
#include "platform/device_context.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reader/book_metadata.h"
#include "reader/book_types.h"
#include "reader/open_failure_messages.h"
#include "reader/page_turn.h"
#include "reader/reader_host.h"
#include "reader/reader_services.h"
#include "reader/save_failure_messages.h"
#include "reader/shown_bookmarks.h"
#include "reader/shown_percent.h"
#include "reader_epub/page_marks.h"
#include "tavik/tavik.h"

namespace Qorin {

namespace {

std::u16string pixels(int32_t value) { return lumeno::utf8ToUtf16(std::to_string(value) + "px"); }

constexpr int32_t kJustifyAll = 8;
constexpr int32_t kMessageNoLibrary = 49;
// The interface font: 9 points at the surface's 96 dots per inch.
constexpr int32_t kInterfaceFontHeight = -12;

}  // namespace

CEpubFamilyPlayer::CEpubFamilyPlayer(std::u16string bookPath, const EpubReaderApi& api)
    : COstra(std::move(bookPath)), api_(api), bookType_(GetBookTypeFromPath(BookPath())) {}

CEpubFamilyPlayer::~CEpubFamilyPlayer() {
  CloseBook();
  TavikFactory_free(&interfaceFonts_);
}

PageGeometry CEpubFamilyPlayer::Geometry() const {
  const ViewSettings& view = View();
  return PageGeometry::of({view.heightMargin, view.widthMargin, view.twoPageView, view.widePageView, rightToLeft_});
}

PageGeometry CEpubFamilyPlayer::ShownGeometry() const {
  PageGeometry geometry = Geometry();
  // A pre-paginated page shown alone takes the whole spread.
  if (geometry.twoPageView && engine_ && engine_->IsPageAlone(currentPage_)) geometry.twoPageView = false;
  if (geometry.twoPageView && engine_) {
    SIZE first = engine_->FixedPageSize(currentPage_);
    const bool secondShown = currentPage_ + 1 < pageCount_;
    SIZE second = secondShown ? engine_->FixedPageSize(currentPage_ + 1) : SIZE{0, 0};
    // A blank half is as large as the page beside it, so that page is drawn
    // at the size of the pages of the spreads around it.
    if (engine_->IsPageBlank(currentPage_))
      first = second;
    else if (secondShown && engine_->IsPageBlank(currentPage_ + 1))
      second = first;
    if (first.cx > 0 && (!secondShown || second.cx > 0)) {
      geometry.fixedPages[0] = first;
      geometry.fixedPages[1] = second;
    }
  }
  return geometry;
}

SIZE CEpubFamilyPlayer::TextArea() const { return Geometry().textArea(ClientWidth(), ClientHeight()); }

LayoutRequest CEpubFamilyPlayer::LayoutFor(SIZE pageSize) const {
  LayoutRequest layout;
  layout.deviceContext = dc_;
  layout.fontFamily = fontFamily_;
  layout.fontSize = fontSize_;
  layout.lineHeight = lineHeight_;
  layout.userSizesOnly = View().useSameFont;
  layout.pageSize = pageSize;
  return layout;
}

// ---- View settings: a change waits for the next relayout ----

void CEpubFamilyPlayer::SetDC(HDC dc) {
  dc_ = dc;
  if (!interfaceFonts_) interfaceFonts_ = TavikFactory_new(dc);
}

void CEpubFamilyPlayer::SetViewSettings(const ViewSettings& view) {
  const ViewSettings& now = View();
  const LOGFONTW& font = view.baseFont;
  if (std::u16string_view(font.lfFaceName) != now.baseFont.lfFaceName || font.lfHeight != now.baseFont.lfHeight) {
    const std::u16string face(font.lfFaceName);
    if (!face.empty() && face != fontFamily_) relayoutPending_ = true;
    const std::u16string size = pixels(font.lfHeight);
    if (size != fontSize_) relayoutPending_ = true;
    if (!face.empty()) fontFamily_ = face;
    fontSize_ = size;
  }
  if (view.lineSpace != now.lineSpace) {
    const std::u16string height = pixels(view.lineSpace);
    if (height != lineHeight_) relayoutPending_ = true;
    lineHeight_ = height;
  }
  if (view.heightMargin != now.heightMargin || view.widthMargin != now.widthMargin ||
      view.useSameFont != now.useSameFont)
    relayoutPending_ = true;
  if (view.twoPageView != now.twoPageView || view.widePageView != now.widePageView) resizePending_ = true;
  COstra::SetViewSettings(view);
  ApplyTextAlign();
  ApplyBackground();
  drawn_.reset();
}

void CEpubFamilyPlayer::SetClientSize(int32_t width, int32_t height) {
  if (ClientWidth() != 0 && ClientHeight() != 0 && (width != ClientWidth() || height != ClientHeight()))
    resizePending_ = true;
  COstra::SetClientSize(width, height);
}

void CEpubFamilyPlayer::ApplyTextAlign() {
  if (!engine_) return;
  if (View().textAlign == kJustifyAll)
    engine_->SetUseOnlyThisTextAlign(kJustifyAll, true);
  else
    engine_->SetUseOnlyThisTextAlign(0, false);
}

void CEpubFamilyPlayer::ApplyBackground() {
  if (!engine_) return;
  if (View().bgName == u"black")
    engine_->SetDrawOnlyThisColor(0xFFFFFF, true);
  else
    engine_->SetDrawOnlyThisColor(0x969696, false);
}

// ---- Open steps and layout ----

bool CEpubFamilyPlayer::BuildBook() {
  if (!opened_ || !engine_) return false;
  ReportProgress(20);
  LoadProgressRelay relay;
  relay.report = progressCallback_;
  relay.stopped = stopQuestion_;
  // A search meets every content file, a damaged one too.
  engine_->SetRefusalNotice([this] { TellUnreadable(); });
  // Only the first content file is laid out here, so a large book shows at
  // once; the files up to the place read last follow below, the others in
  // ContinueLayout's idle steps (or when a move needs them).
  pageCount_ = LayOutEngine(LayoutFor(TextArea()), relay);
  if (relay.Stopped()) return false;
  // A book that shows at all shows without what it could not read, and says
  // so; one that shows nothing fails its open, whose box names the cause.
  const int32_t refusal = engine_->ContentTooLarge() ? kMessageEpubTooLarge : kMessageUnreadableText;
  unreadableTold_ = false;
  if (pageCount_ != 0 && engine_->ContentRefused()) TellUnreadable();
  openFailure_ = 0;
  if (pageCount_ == 0 && engine_->ArchiveDamaged()) openFailure_ = kMessageDamagedBook;
  if (pageCount_ == 0 && engine_->ArchiveTooLarge()) openFailure_ = kMessageBookHasTooManyFiles;
  if (pageCount_ == 0 && engine_->ContentRefused()) openFailure_ = refusal;
  currentPage_ = 0;
  spreadOrigin_ = 0;
  LeaveLayoutToSlices();
  ApplyBackground();
  ApplyTextAlign();
  relayoutPending_ = false;
  resizePending_ = false;
  if (const EpubPublicationMetadata* metadata = engine_->GetPublicationMetadata()) {
    const char16_t* texts[6] = {metadata->title,       metadata->description, metadata->creator,
                                metadata->contributor, metadata->publisher,   metadata->type};
    for (int i = 0; i < 6; ++i) bookDetails_[i] = texts[i] ? texts[i] : u"";
    if (titleFromMetadata_ && !bookDetails_[0].empty()) title_ = bookDetails_[0];
    rightToLeft_ = PagesRunRightToLeft(engine_->GetPageProgression(), metadata->language);
  }
  bookDetails_[6] = isbn_;
  bookDetails_[7] = fixedPrice_;
  notes_ = Services().MakeReadInfoContext(*engine_, BookPath(), memberNumber_);
  if (notes_) engine_->LoadAround(notes_->LoadLastReadPage().value);
  RecountPages();
  AttachStoreContext(memberNumber_);
  ReloadScrapList();
  ReportProgress(90);
  return pageCount_ != 0;
}

// While content files wait for their layout the page count is an estimate,
// and so are the footers; they become exact as the layout ends.
void CEpubFamilyPlayer::RecountPages() {
  pageCount_ = engine_->SetSpreads(View().twoPageView, rightToLeft_, ClientHeight() > ClientWidth());
  totalPositions_ = engine_->GetMarkablePosition(PageIndex{pageCount_});
}

bool CEpubFamilyPlayer::TellUnreadable() {
  if (unreadableTold_) return false;
  unreadableTold_ = true;
  ReportMessage(engine_->RefusedForSize() ? kMessageEpubTooLarge : kMessageUnreadableText);
  return true;
}

bool CEpubFamilyPlayer::TurnPassesRefused(const Destination::Where& where) {
  const PageTurn turn = Turns();
  const int32_t lastShown = turn.SpreadStart(std::max(0, pageCount_ - 1));
  const std::optional<int32_t> next = turn.Resolve(where, currentPage_, lastShown);
  // From the pages shown to those the turn shows, or to past the book's
  // end (or before its start) where no page is left to turn to.
  if (std::get<Destination::Turn>(where).step > 0)
    return engine_->RefusedContentBetween(currentPage_, next ? turn.SpreadEnd(*next, pageCount_) : pageCount_) > 0;
  return engine_->RefusedContentBetween(next ? *next : -1, turn.SpreadEnd(currentPage_, pageCount_)) > 0;
}

int32_t CEpubFamilyPlayer::Paginate() {
  if (!opened_ || !engine_) return 0;
  if (resizePending_) {
    resizePending_ = false;
    ResizeAround(engine_->GetMarkablePosition(PageIndex{currentPage_}));
  }
  return engine_->GetPageCount();
}

// Laying a large book out again takes seconds; the reader should see the
// page again at once, so only the content file being read is laid out now.
void CEpubFamilyPlayer::ResizeAround(MarkablePosition position) {
  // The same page width as the first layout, so sizing the window away
  // and back paginates the book as it was.
  engine_->ChangeClientSizeAround(TextArea(), position.value);
  LeaveLayoutToSlices();
  RecountPages();
  KeepSpreadAt(engine_->GetPageMarkPosition(position));
  LayOutShownPages(position);
}

bool CEpubFamilyPlayer::ContinueLayout() {
  if (!engine_ || !layoutLeft_) return false;
  return LayOutSlice();
}

void CEpubFamilyPlayer::LeaveLayoutToSlices() { layoutLeft_ = true; }

bool CEpubFamilyPlayer::LayOutSlice(std::optional<int32_t> around) {
  const MarkablePosition saved = engine_->GetMarkablePosition(PageIndex{currentPage_});
  // A long content file would hold the window's thread, and with it the
  // program's end, for the whole of its layout: the stop ends it at a poll.
  LoadProgressRelay stop;
  stop.stopped = stopQuestion_;
  staleLeft_ = engine_->LayOutStaleWithin(around.value_or(saved.value), sliceTime_, std::move(stop));
  layoutLeft_ = staleLeft_ > 0;
  RecountPages();
  KeepSpreadAt(engine_->GetPageMarkPosition(saved));
  LayOutShownPages(saved);
  PlaceWaitingMarks();
  return layoutLeft_;
}

std::optional<MarkablePosition> CEpubFamilyPlayer::PositionShown(const Destination& destination) const {
  if (const auto* at = std::get_if<Destination::Position>(&destination.where)) return at->position;
  // A pending relayout keeps the place shown instead (RelayoutKeepingPosition).
  const auto* relayout = std::get_if<Destination::Relayout>(&destination.where);
  if (relayout && !relayoutPending_) return relayout->place;
  return std::nullopt;
}

std::optional<int32_t> CEpubFamilyPlayer::PrepareMove(const Destination& destination) {
  if (!engine_) return std::nullopt;
  using D = Destination;
  const auto* link = std::get_if<D::Link>(&destination.where);
  // The last-read place (the store's, once taken over) waits for the files
  // up to its own, as a link does.
  const std::u16string lastReadFile = std::holds_alternative<D::LastRead>(destination.where) && notes_
                                          ? notes_->LastReadContentFile()
                                          : std::u16string();
  const std::optional<MarkablePosition> place = PositionShown(destination);
  const bool numbered =
      std::holds_alternative<D::Page>(destination.where) || std::holds_alternative<D::LastPage>(destination.where);
  // What the move waits for: the files up to a link's, or the positions up
  // to a place's, still waiting for their first layout (finding the page
  // lays them out), or every file left for a move by page number (which
  // Show would otherwise lay out at once).
  const auto waiting = [&] {
    if (link) return engine_->PendingContentCount(link->file);
    if (!lastReadFile.empty()) return engine_->PendingContentCount(lastReadFile);
    if (place) return engine_->IsPositionPending(place->value) ? place->value - engine_->PendingPosition() + 1 : 0;
    return numbered && layoutLeft_ ? std::max(staleLeft_, 1) : 0;
  };
  int32_t left = waiting();
  if (left > 0) {
    if (preparing_ != destination) {
      preparing_ = destination;
      preparingFrom_ = left;
    }
    // The first file that waits is the nearest to its own position, so a
    // slice lays out the waiting files in reading order.
    LayOutSlice(link || place || !lastReadFile.empty() ? std::optional(engine_->PendingPosition()) : std::nullopt);
    left = waiting();
  }
  if (left == 0) {
    preparing_.reset();
    return std::nullopt;
  }
  preparingFrom_ = std::max(preparingFrom_, left);
  return int32_t(int64_t(preparingFrom_ - left) * 100 / preparingFrom_);
}

void CEpubFamilyPlayer::LayOutPagesAround(int32_t from, int32_t to, MarkablePosition anchor) {
  while (layoutLeft_) {
    int32_t stale = -1;
    for (int32_t page = std::max(0, currentPage_ + from); page <= std::min(pageCount_ - 1, currentPage_ + to); ++page) {
      if (engine_->IsPageStale(page)) {
        stale = page;
        break;
      }
    }
    if (stale < 0) return;
    layoutLeft_ = engine_->LayOutStale(engine_->GetMarkablePosition(PageIndex{stale}).value, 1) > 0;
    RecountPages();
    currentPage_ = engine_->GetPageMarkPosition(anchor).value;
    Align();
    PlaceWaitingMarks();
  }
}

void CEpubFamilyPlayer::LayOutShownPages(MarkablePosition anchor) {
  LayOutPagesAround(0, View().twoPageView ? 1 : 0, anchor);
}

void CEpubFamilyPlayer::FinishLayout() {
  if (!layoutLeft_) return;
  const MarkablePosition saved = engine_->GetMarkablePosition(PageIndex{currentPage_});
  engine_->LayOutStale(saved.value, 0);
  layoutLeft_ = false;
  RecountPages();
  KeepSpreadAt(engine_->GetPageMarkPosition(saved));
  PlaceWaitingMarks();
}

void CEpubFamilyPlayer::PlaceWaitingMarks() {
  if (!engine_) return;
  std::erase_if(waitingMarks_, [this](const HighlightRecord& mark) {
    if (engine_->IsPositionPending(mark.start.value)) return false;
    engine_->AddScrap(mark.start.value, mark.end.value, mark.colour, mark.opacity);
    ++marksChanged_;
    return true;
  });
  // Notes read while their content file waited are marked as the host marks
  // the others once the book is open.
  if (!notes_) return;
  // The context has placed them in the list it keeps, which is the player's.
  const std::vector<CScrap>& notes = GetScrapList();
  for (const ReadInfoContext::PlacedScrap& placed : notes_->PlaceWaitingScraps()) {
    if (placed.index >= notes.size()) continue;
    ++marksChanged_;
    const int32_t kind = notes[placed.index].kind;
    if (IsMarkKind(kind)) engine_->AddScrap(placed.start.value, placed.end.value, MarkColourOf(kind), 100);
  }
}

std::vector<HighlightRecord>::iterator CEpubFamilyPlayer::WaitingMark(int32_t first, int32_t end) {
  return std::find_if(waitingMarks_.begin(), waitingMarks_.end(),
                      [&](const HighlightRecord& mark) { return mark.start.value == first && mark.end.value == end; });
}

void CEpubFamilyPlayer::CloseBook() {
  DetachStoreContext();
  scraps_ = nullptr;
  notes_.reset();
  waitingMarks_.clear();
  engine_.reset();
  drawn_.reset();
  opened_ = false;
}

void CEpubFamilyPlayer::DeleteFiles(const std::vector<std::u16string>& extraFiles) {
  CloseBook();
  std::error_code ignored;
  for (const std::u16string& file : extraFiles) std::filesystem::remove(std::filesystem::path(file), ignored);
  const std::filesystem::path book = lumeno::diskPath(BookPath());
  std::filesystem::remove(book, ignored);
  std::filesystem::remove(lumeno::companionPath(book, u".bri"), ignored);
}

BookPackage* CEpubFamilyPlayer::ReadSharedMetadata(const std::u16string& path) {
  BookPackage* package = BookPackage_open(path.c_str());
  if (!package) return nullptr;
  const BookMetadata metadata = ReadBookMetadata(package);
  title_ = metadata.title;
  author_ = metadata.author;
  publisher_ = metadata.publisher;
  adult_ = metadata.adult;
  splitName_ = metadata.splitName;
  isbn_ = metadata.isbn;
  fixedPrice_ = metadata.fixedPrice;
  return package;
}

// The last-read place.  Stored: in the library's reading-notes table as the
// content file and the UTF-8 offset of the shown page's start there
// (`mark_position`), written by SaveReadPosition when the book is closed or
// handed over.  Read: once per open, at BuildBook, where the notes load it
// and the engine lays out the content file holding it first.  Applied: by
// the host's first Show (LastRead) after the open, which finds that offset's
// page in the layout of now.
void CEpubFamilyPlayer::SaveReadPosition() {
  if (notes_ && engine_ && !notes_->SaveLastReadPage(PageIndex{currentPage_}, ShownPercentNow()))
    ReportMessage(notes_->NotSavedMessage(kMessagePositionNotSaved));
}

// ---- Page moves ----

bool CEpubFamilyPlayer::CanGoForward() {
  if (!engine_) return false;
  if (View().twoPageView ? currentPage_ + 2 < pageCount_ : currentPage_ < pageCount_ - 1) return true;
  // At the last page, chapters after it that could not be read are still to
  // be met: the turn tells them (Show) before the book's end is reached.
  return !unreadableTold_ && engine_->RefusedContentBetween(currentPage_, pageCount_) > 0;
}

// In a spread the current page is its left page.
void CEpubFamilyPlayer::Align() {
  const int32_t page = std::clamp(currentPage_, 0, std::max(0, pageCount_ - 1));
  currentPage_ = Turns().SpreadStart(page);
  // Back at the book's start, or where pages keep their sides, spreads
  // begin at even pages again.
  if (spreadOrigin_ != 0 && (currentPage_ % 2 == 0 || !PairsFreely(currentPage_))) {
    spreadOrigin_ = 0;
    currentPage_ = Turns().SpreadStart(page);
  }
}

PageTurn CEpubFamilyPlayer::Turns() const { return PageTurn(View().twoPageView, spreadOrigin_); }

void CEpubFamilyPlayer::KeepSpreadAt(PageIndex page) {
  currentPage_ = std::clamp(page.value, 0, std::max(0, pageCount_ - 1));
  // Align falls back to even spreads where the pages keep sides.
  spreadOrigin_ = currentPage_ % 2;
  Align();
}

bool CEpubFamilyPlayer::PairsFreely(int32_t page) {
  const auto fixedOrAlone = [&](int32_t p) {
    return p < pageCount_ && (engine_->IsPageAlone(p) || engine_->FixedPageSize(p).cx > 0);
  };
  return engine_->BlankPagesBefore(pageCount_) == 0 && !fixedOrAlone(page) && !fixedOrAlone(page + 1);
}

void CEpubFamilyPlayer::RelayoutKeepingPosition(Relayout kind, std::optional<MarkablePosition> place) {
  if (relayoutPending_) {
    const MarkablePosition saved = engine_->GetMarkablePosition(PageIndex{currentPage_});
    relayoutPending_ = false;
    if (kind == Relayout::ClientSize) {
      ResizeAround(saved);
      return;
    }
    const LayoutRequest layout = LayoutFor(TextArea());
    // A new font changes every content file at once.
    if (kind == Relayout::Font)
      engine_->ChangeFont(layout);
    else
      engine_->ChangeFontAndClientSize(layout);
    // Content files still waiting since the open keep waiting.
    LeaveLayoutToSlices();
    RecountPages();
    KeepSpreadAt(engine_->GetPageMarkPosition(saved));
  } else if (place) {
    ShowPosition(*place);
  }
}

bool CEpubFamilyPlayer::Show(const Destination& destination) {
  if (!opened_ || !engine_) return false;
  using D = Destination;
  const D::Where& where = destination.where;
  const PageTurn turn = Turns();
  const auto showResolvedPage = [&] {
    // The last page, or in a spread the left page of the last spread.
    const int32_t lastShown = turn.SpreadStart(std::max(0, pageCount_ - 1));
    if (const std::optional<int32_t> page = turn.Resolve(where, currentPage_, lastShown)) {
      currentPage_ = *page;
      Align();
    }
  };
  // Moves by page number need exact numbers (the first page's always is); a
  // page turn needs only the pages it turns to (see ResizeAround).
  const auto showNumberedPage = [&] {
    FinishLayout();
    showResolvedPage();
  };
  std::visit(ForEachPlace{
                 [&](const D::FirstPage&) {
                   showResolvedPage();
                   LayOutShownPages(engine_->GetMarkablePosition(PageIndex{0}));
                 },
                 [&](const D::Turn& to) {
                   const int32_t first = to.step * turn.step;
                   LayOutPagesAround(first, first + turn.step - 1,
                                     engine_->GetMarkablePosition(PageIndex{currentPage_}));
                   // The first turn over a chapter the book could not read
                   // stays on the pages read last and says so: the reader
                   // never reads on past the gap unaware.  Later turns go on
                   // past it (it has no pages).
                   if (TurnPassesRefused(where) && TellUnreadable()) return;
                   showResolvedPage();
                 },
                 [&](const D::LastPage&) { showNumberedPage(); },
                 [&](const D::Page&) { showNumberedPage(); },
                 [&](const D::LastRead&) {
                   ShowPosition(notes_ ? notes_->LoadLastReadPage() : MarkablePosition{0});
                   if (const int32_t unread = notes_ ? notes_->TakePlaceUnreadNotice() : 0) ReportMessage(unread);
                   // A place in a chapter the book could not read shows where
                   // the book goes on after it.
                   if (notes_ && engine_->IsContentRefused(notes_->LastReadContentFile())) TellUnreadable();
                 },
                 [&](const D::Position& at) { ShowPosition(at.position); },
                 // The link's page, exact once the files before it are laid
                 // out (PrepareMove); the files after it may still wait.
                 [&](const D::Link& link) {
                   // As a turn: the first move to a chapter the book could
                   // not read stays and says so; later ones lead to where
                   // the book goes on after it.
                   const bool refused = engine_->IsContentRefused(link.file);
                   if (refused && TellUnreadable()) return;
                   if (const std::optional<PageIndex> page =
                           engine_->GetLink(link.file, refused ? std::u16string_view() : link.anchor)) {
                     currentPage_ = page->value;
                     Align();
                     LayOutShownPages(engine_->GetMarkablePosition(*page));
                   }
                 },
                 [&](const D::Relayout& relayout) {
                   switch (relayout.change) {
                     case D::Change::Font:
                       RelayoutKeepingPosition(Relayout::Font, relayout.place);
                       break;
                     case D::Change::Margins:
                       RelayoutKeepingPosition(Relayout::ClientSize, relayout.place);
                       break;
                     case D::Change::FontAndMargins:
                       RelayoutKeepingPosition(Relayout::FontAndClientSize, relayout.place);
                       break;
                     case D::Change::Paginated:
                       // The host laid the book out already.
                       break;
                   }
                 },
                 // The book has no printed pages or bookmark indexes, and
                 // goes to no anchor: it stays where it is.
                 [](const D::PaperPage&) {},
                 [](const D::Bookmark&) {},
                 [](const D::Anchor&) {},
                 [](const D::Stay&) {},
             },
             where);
  return true;
}

void CEpubFamilyPlayer::ShowPosition(MarkablePosition position) {
  currentPage_ = engine_->GetPageMarkPosition(position).value;
  Align();
  LayOutShownPages(position);
}

// ---- Drawing ----

void CEpubFamilyPlayer::DrawPage(HDC dc, const RECT& pageRect) {
  if (!dc) return;
  dc->fillRect(pageRect, PageBackgroundColour(View().bgName));
  PlaceWaitingMarks();
  const PageGeometry geometry = ShownGeometry();
  if (engine_) {
    const std::vector<RECT> boxes = geometry.drawBoxes(pageRect);
    for (size_t i = 0; i < boxes.size(); ++i) {
      const int32_t page = currentPage_ + int32_t(i);
      // The last spread of an odd page count has no right page.
      if (page >= pageCount_) break;
      engine_->Draw(page, dc, boxes[i]);
      DrawMemoIcons(dc);
    }
    if (geometry.twoPageView && !geometry.joinsPages()) DrawSpreadDivider(dc, pageRect, View().bgName);
  }
  if (View().showEBPage && engine_) DrawFooters(dc, pageRect);
  if (ShowsAdultBadge()) {
    int32_t width = geometry.twoPageView ? pageRect.right / 2 - 8 : pageRect.right;
    width = std::min(width, 244);
    DrawAdultBadge(dc, RECT{pageRect.right - width, pageRect.top, pageRect.right, pageRect.top + 45}, interfaceFonts_);
  }
  drawn_ = Shown(dc, pageRect);
}

// A layout step lays out content files other than the shown ones, so the
// shown pages mostly stay as they were and only the page count and the
// footers' estimates change; drawing the whole page again after each of a
// large book's steps cost about a third of its layout.  The band is drawn
// as DrawPage draws it, clipped, so its pixels are the whole drawing's.
RECT CEpubFamilyPlayer::DrawAfterLayoutStep(HDC dc, const RECT& pageRect) {
  if (!dc) return RECT{};
  PlaceWaitingMarks();
  if (!drawn_ || !engine_ || *drawn_ != Shown(dc, pageRect)) {
    DrawPage(dc, pageRect);
    return pageRect;
  }
  const RECT band = FooterBand(ShownGeometry(), pageRect);
  dc->setClipRect(band);
  DrawPage(dc, pageRect);
  dc->resetClip();
  return band;
}

CEpubFamilyPlayer::ShownPages CEpubFamilyPlayer::Shown(HDC dc, const RECT& pageRect) {
  ShownPages shown{dc, dc->bitmap(), {pageRect.left, pageRect.top, pageRect.right, pageRect.bottom}, {}, marksChanged_};
  if (!engine_) return shown;
  const size_t boxes = ShownGeometry().drawBoxes(pageRect).size();
  for (int32_t page = currentPage_; page < currentPage_ + int32_t(boxes); ++page) {
    if (page >= pageCount_) {
      shown.pages.push_back({-1, -1, -1, -1});
      continue;
    }
    shown.pages.push_back({engine_->GetMarkablePosition(PageIndex{page}).value,
                           engine_->GetMarkablePosition(PageIndex{page + 1}).value, engine_->IsPageAlone(page),
                           engine_->IsPageStale(page)});
  }
  return shown;
}

void CEpubFamilyPlayer::DrawMemoIcons(HDC dc) {
  std::vector<NoteRange> notes;
  notes.reserve(GetScrapList().size());
  for (const CScrap& scrap : GetScrapList())
    if (scrap.placed) notes.push_back(NoteRange{scrap.kind, scrap.start.value, scrap.end.value});
  for (const POINT& spot : MemoIconSpots(engine_->DrawRecords(), notes)) DrawMemoIcon(dc, spot);
}

FooterState CEpubFamilyPlayer::ShownFooter() {
  FooterState state;
  if (!engine_) return state;
  // Blank halves of spreads are no pages of the book: they are not counted,
  // and have no number.
  int32_t number = currentPage_ - engine_->BlankPagesBefore(currentPage_);
  for (int32_t box = 0; box < 2; ++box) {
    const int32_t page = currentPage_ + box;
    if (page < pageCount_ && !engine_->IsPageBlank(page)) state.pageNumbers[size_t(box)] = ++number;
  }
  state.pageCount = pageCount_ - engine_->BlankPagesBefore(pageCount_);
  state.showPercent = View().showPosPercent;
  state.percent = ShownPercentNow();
  state.estimated = layoutLeft_;
  return state;
}

void CEpubFamilyPlayer::DrawFooters(HDC dc, const RECT& pageRect) {
  const FooterState state = ShownFooter();
  ITavik* font = TavikFactory_getTavik(interfaceFonts_, u"나눔고딕", kInterfaceFontHeight, 400, 0);
  if (!font) return;
  const COLORREF previousColour = dc->setTextColor(View().bgName == u"black" ? 0xFFFFFF : 0x969696);
  const int previousMode = dc->setBkMode(TRANSPARENT);
  for (const FooterText& footer : Footers(ShownGeometry(), pageRect, state)) {
    RECT line{footer.x - 400, footer.y, footer.x + 400, footer.y + 40};
    Tavik_draw(font, footer.text.c_str(), int32_t(footer.text.size()), dc, &line, DT_CENTER);
  }
  dc->setBkMode(previousMode);
  dc->setTextColor(previousColour);
}

// ---- Hit tests and links ----

int32_t CEpubFamilyPlayer::HitBox(POINT point, POINT& local) const {
  const std::vector<RECT> boxes = ShownGeometry().hitBoxes(ClientWidth(), ClientHeight());
  for (size_t i = 0; i < boxes.size(); ++i) {
    const RECT& box = boxes[i];
    if (point.x >= box.left && point.x < box.right && point.y >= box.top && point.y < box.bottom) {
      local = POINT{point.x - box.left, point.y - box.top};
      return int32_t(i);
    }
  }
  return -1;
}

int32_t CEpubFamilyPlayer::HitTestPage(POINT point) {
  POINT local;
  const int32_t box = engine_ ? HitBox(point, local) : -1;
  return box < 0 ? 0 : engine_->GetObjectType(currentPage_ + box, local);
}

bool CEpubFamilyPlayer::HitTestContent(POINT point, std::u16string& imageName, std::vector<uint8_t>& imageBytes) {
  POINT local;
  const int32_t box = engine_ ? HitBox(point, local) : -1;
  if (box < 0) return false;
  const EpubObjectType type = engine_->GetObjectType(currentPage_ + box, local);
  if (type != 4 && type != 5) return false;
  return engine_->GetImageAt(local, currentPage_ + box, imageName, imageBytes);
}

bool CEpubFamilyPlayer::ObjectAtPoint(int32_t page, POINT point, EpubObjectInfo& info) {
  POINT local;
  const int32_t box = engine_ ? HitBox(point, local) : -1;
  return box >= 0 && engine_->GetObjectInfo(page + box, local, info);
}

bool CEpubFamilyPlayer::ClickLink(POINT point, LinkTarget& link) {
  POINT local;
  const int32_t box = engine_ ? HitBox(point, local) : -1;
  if (box < 0) return false;
  const std::u16string href = engine_->GetHrefAt(currentPage_ + box, local);
  if (href.empty()) return false;
  const HrefParts parts = SplitLink(href);
  if (parts.external) {
    link.target = href;
    return true;
  }
  const std::optional<PageIndex> page = engine_->GetLink(parts.file, parts.anchor);
  if (!page) return false;
  link.position = engine_->GetMarkablePosition(*page).value;
  link.target = parts.file;
  return true;
}

// ---- Bookmarks and notes ----

double CEpubFamilyPlayer::ShownPercentNow() {
  const int32_t after = std::min(currentPage_ + (View().twoPageView ? 2 : 1), pageCount_);
  return ShownPercent(PageIndex{after - 1}, pageCount_, engine_->GetMarkablePosition(PageIndex{after}),
                      totalPositions_);
}

const std::vector<BookmarkItem>& CEpubFamilyPlayer::GetBookmarkList() {
  return notes_ ? notes_->LoadBookmarks() : noBookmarks_;
}

std::vector<BookmarkItem> CEpubFamilyPlayer::ShownBookmarks() {
  if (!engine_ || !notes_) return {};
  // The page or the spread, never past the end: the last spread of an odd
  // page count still holds its bookmarks.
  std::vector<PageIndex> pages;
  const int32_t after = std::min(currentPage_ + (View().twoPageView ? 2 : 1), pageCount_);
  for (int32_t page = currentPage_; page < after; ++page) pages.push_back(PageIndex{page});
  return BookmarksOnPages(*notes_, *engine_, pages);
}

bool CEpubFamilyPlayer::IsPageBookmarked() { return !ShownBookmarks().empty(); }

bool CEpubFamilyPlayer::AddBookmark(int32_t value) {
  if (!engine_) return false;
  if (!notes_ || !notes_->HasLibraryTable()) {
    ReportMessage(kMessageNoLibrary);
    return false;
  }
  // The button toggles: a shown page that holds a bookmark loses it.  The
  // decision is taken from the notes themselves, so a failed insert never
  // deletes anything.
  if (IsPageBookmarked()) {
    RemoveBookmarks(value);
    ReloadScrapList();
    return false;
  }
  // The spread's second page, unless it is blank (or missing).
  const bool second = View().twoPageView && currentPage_ + 1 < pageCount_ && !engine_->IsPageBlank(currentPage_ + 1);
  const int32_t page = second ? currentPage_ + 1 : currentPage_;
  BookmarkItem item;
  item.totalPositions = totalPositions_.value;
  item.position = engine_->GetMarkablePosition(PageIndex{page}).value;
  item.page = page;
  const bool added = notes_->AddBookmark(item);
  if (!added) ReportMessage(notes_->NotSavedMessage(kMessageBookmarksNotSaved));
  ReloadScrapList();
  return added;
}

void CEpubFamilyPlayer::RemoveBookmarks(int32_t) {
  for (const BookmarkItem& bookmark : ShownBookmarks()) notes_->DeleteBookmark(bookmark);
}

void CEpubFamilyPlayer::ShowContents() {
  const auto& run = Services().dialogs.contents;
  if (engine_ && run) run(*engine_);
}

void CEpubFamilyPlayer::ShowSearch(std::u16string_view word) {
  const auto& run = Services().dialogs.search;
  if (engine_ && run) run(*engine_, word);
}

void CEpubFamilyPlayer::ShowScrapList() {
  if (!engine_) return;
  // The list leads to every note's page: each must be placed.
  FinishLayout();
  Services().RunNoteList(NoteListRequest{engine_.get(), notes_.get(), currentPage_, View().twoPageView, false});
}

void CEpubFamilyPlayer::ReloadScrapList() {
  ++marksChanged_;
  scraps_ = notes_ ? &notes_->LoadScraps() : nullptr;
}

void CEpubFamilyPlayer::AddScrap(const HighlightRecord& record, bool save) {
  if (!engine_) return;
  ++marksChanged_;
  const int32_t start = record.start.value, end = record.end.value;
  if (!save && engine_->IsPositionPending(start)) {
    waitingMarks_.push_back(record);
    return;
  }
  engine_->AddScrap(start, end, record.colour, record.opacity);
  if (save && notes_ && !notes_->AddScrap(record.kind, start, end, engine_->GetScrapText(start, end), record.memo))
    ReportMessage(notes_->NotSavedMessage(record.kind == kNoteMemo ? kMessageMemoNotSaved : kMessageHighlightNotSaved));
}

void CEpubFamilyPlayer::ModifyScrap(const HighlightRecord& record) {
  if (!engine_) return;
  ++marksChanged_;
  const int32_t start = record.start.value, end = record.end.value;
  if (const auto waiting = WaitingMark(start, end); waiting != waitingMarks_.end()) {
    waiting->colour = record.colour;
    waiting->opacity = record.opacity;
  } else {
    engine_->ModifyScrap(start, end, record.colour, record.opacity);
  }
  const std::u16string text = engine_->GetScrapText(start, end);
  if (!notes_) return;
  bool saved = true;
  if (record.kind == kNoteMemo) {
    saved = notes_->UpdateScrapMemo(kNoteMemo, start, end, record.memo);
  } else {
    // A highlight given a memo becomes a memo note; a highlight that could
    // not be removed is told by what stopped its removal.  Where another
    // note overlaps it, the library refuses the memo note: the highlight
    // stays as it is rather than be taken away for nothing.
    saved = !AnotherMarkOverlaps(start, end) && notes_->RemoveScrap(record.kind, start, end) &&
            notes_->AddScrap(kNoteMemo, start, end, text, record.memo);
  }
  if (!saved) ReportMessage(notes_->NotSavedMessage(kMessageMemoNotSaved));
}

// Ranges that touch count as overlapping, so no memo note the library
// would refuse is asked for.
bool CEpubFamilyPlayer::AnotherMarkOverlaps(int32_t start, int32_t end) const {
  if (!scraps_) return false;
  int overlapping = 0;
  for (const CScrap& scrap : *scraps_)
    if (scrap.placed && IsMarkKind(scrap.kind) && scrap.start.value <= end && start <= scrap.end.value) ++overlapping;
  return overlapping > 1;
}

// A selection dragged across a spread lies on both its pages: each box
// gets the part on the page drawn there (the engine paints over the page
// drawn last into the box it is given).
void CEpubFamilyPlayer::DrawSelectionBox(HDC dc, const RECT& pageRect, int32_t first, int32_t end, COLORREF colour) {
  selectionRect_ = pageRect;
  if (!engine_) return;
  for (const RECT& box : ShownGeometry().drawBoxes(pageRect))
    engine_->DrawSelectionBox(dc, box, first, end, colour, SelectionAlpha());
}

std::u16string CEpubFamilyPlayer::GetSelectedText(int32_t first, int32_t end) {
  return engine_ ? engine_->GetScrapText(first, end) : std::u16string();
}

void CEpubFamilyPlayer::ClearSelection() {
  ++marksChanged_;
  if (engine_) engine_->ClearScrap();
}

void CEpubFamilyPlayer::RemoveScrapMark(int32_t first, int32_t end) {
  ++marksChanged_;
  if (const auto waiting = WaitingMark(first, end); waiting != waitingMarks_.end())
    waitingMarks_.erase(waiting);
  else if (engine_)
    engine_->RemoveScrap(first, end);
}

bool CEpubFamilyPlayer::GetSentenceAt(int32_t page, int32_t objectIndex, int32_t ignored, EpubSentence& sentence) {
  return engine_ && engine_->GetSentence(page, objectIndex, ignored, sentence);
}

}  // namespace Qorin
