// The own-format player's drawing and hit tests: the text page or spread
// with its gutter and footers, an image book's page or spread, and the
// questions the window asks about points on a text page.  Window points are taken back to the surface, where the
// hit regions were recorded.
#include <algorithm>
#include <cstdio>

#include "platform/device_context.h"
#include "platform/paths.h"
#include "platform/file_bytes.h"
#include "platform/text.h"
#include "reader/open_failure_messages.h"
#include "reader/shown_percent.h"
#include "reader_flash/flash_movies.h"
#include "reader_xml/qzx_player.h"

namespace Qorin {

namespace {

constexpr COLORREF kFooterColour = RGB(150, 150, 150);
constexpr int32_t kGutterWidth = 40;

enum HitKind : int32_t {
  kHitNothing = 0,
  kHitText = 2,
  kHitTextLink = 3,
  kHitImage = 4,
  kHitImageLink = 5,
  kHitClip = 9,
  kHitFootnote = 17,
  kHitExternalLink = 33,
};

std::u16string format(const char* pattern, auto... values) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, pattern, values...);
  return lumeno::utf8ToUtf16(buffer);
}

// The gutter between the two pages of a spread: a soft shadow falling
// towards the fold.
void drawGutter(HDC dc, int32_t left, int32_t top, int32_t bottom) {
  for (int32_t x = 0; x < kGutterWidth; ++x) {
    const int32_t distance = std::abs(2 * x - (kGutterWidth - 1));
    const uint8_t shade = uint8_t(255 - 40 * (kGutterWidth - distance) / kGutterWidth);
    dc->fillRect(RECT{left + x, top, left + x + 1, bottom}, RGB(shade, shade, shade));
  }
}

}  // namespace

QzxPageGeometry QzxPageGeometry::Of(const RECT& r, int32_t widthMargin, int32_t heightMargin, bool widePageView) {
  QzxPageGeometry geometry;
  geometry.band = QzxTitleBand(widePageView);
  geometry.side = widthMargin + 75;
  const int32_t head = heightMargin + 65;
  const int32_t foot = 2 * heightMargin + 60;
  const int32_t top = r.top + head;
  const int32_t bottom = r.bottom - foot - geometry.band;
  geometry.single = RECT{r.left + geometry.side, top, r.right - geometry.side, bottom};
  geometry.left = RECT{r.left + geometry.side, top, r.left + (r.right - r.left - 2 * geometry.side) / 2, bottom};
  geometry.right = RECT{r.left + (r.right - r.left + 2 * geometry.side) / 2, top, r.right - geometry.side, bottom};
  return geometry;
}

void CQzxPlayer::DrawPage(HDC dc, const RECT& pageRect) {
  pageRect_ = pageRect;
  if (!dc) return;
  if (GetImageBook())
    DrawImagePages(dc);
  else
    DrawTextPages(dc);
}

void CQzxPlayer::DrawImagePages(HDC dc) {
  QzxImageBook* images = GetImageBook();
  render_.ClearRegions();
  if (!imageDrawing_) return;
  // Pictures are fitted to the part of the page the window shows.
  const SIZE client{pageRect_.right - pageRect_.left,
                    pageRect_.bottom - pageRect_.top - QzxTitleBand(View().widePageView)};
  const ImageViewOptions options{View().imageTwoPageView, View().widePageView,  View().showImgRatio,
                                 View().showIBPage,       View().nextPageScale, View().nextPageFocus};
  if (imageRefitPending_) imageDrawing_->RequestRefit();
  imageRefitPending_ = false;
  // The pages of the spread not there before drawing are the ones a
  // "loading" page waits for.  They are remembered before their states are
  // looked at again, so a page arriving meanwhile is never missed: either
  // the page callback sees it awaited, or the check below sees it arrived.
  const ImageSpread spread = SpreadOfImage(book_->currentImagePage, images->PageCount(), View().imageTwoPageView);
  const auto arrived = [images](int32_t image) {
    const int32_t state = images->PageState(image);
    return state == kPageOnDisk || IsPageFailure(state);
  };
  const bool leftMissing = spread.left != 0 && !arrived(spread.left);
  const bool rightMissing = spread.right != 0 && !arrived(spread.right);
  const int32_t drawn = imageDrawing_->DrawImagePage(images, book_->currentImagePage, client, options);
  if (const lumeno::Bitmap* page = imageDrawing_->PageBitmap())
    dc->bitBlt(pageRect_.left, pageRect_.top, client.cx, client.cy, *page, 0, 0);
  shownPageCount_ = images->PageCount();
  shownPage_ = book_->currentImagePage;
  const bool loading = drawn == QzxImagePageDrawing::kLoading;
  awaitedLeft_ = loading && leftMissing ? spread.left : 0;
  awaitedRight_ = loading && rightMissing ? spread.right : 0;
  if ((awaitedLeft_ && arrived(awaitedLeft_)) || (awaitedRight_ && arrived(awaitedRight_))) RequestRedraw();
  // A page that did not come is drawn grey; why is told once an open, as
  // only opening the book again fetches the pages that failed.  A page the
  // store gave that cannot be shown is told as such, never as the network.
  if (images->IsLocal()) return;
  const auto shownIn = [&](int32_t state) {
    return (spread.left != 0 && images->PageState(spread.left) == state) ||
           (spread.right != 0 && images->PageState(spread.right) == state);
  };
  struct Cause {
    int32_t state, message;
    bool& told;
  };
  const Cause causes[] = {{kPageFailed, kMessageImagePagesNotReceived, pageFailureTold_},
                          {kPageUnusable, kMessageImagePagesNotShown, unusablePageTold_}};
  for (const Cause& cause : causes) {
    if (cause.told || !shownIn(cause.state)) continue;
    cause.told = true;
    ReportMessage(cause.message);
  }
}

void CQzxPlayer::OnImagePageDone(int32_t page) {
  if (page != 0 && (page == awaitedLeft_.load() || page == awaitedRight_.load())) RequestRedraw();
}

void CQzxPlayer::DrawTextPages(HDC dc) {
  if (!book_) return;
  dc->fillRect(pageRect_, RGB(255, 255, 255));
  // Regions describe the last drawing only, also when a spread starts
  // with no left page.
  render_.ClearRegions();
  if (book_->kind == kQzxFlashBook) return DrawFlashBook(dc);
  if (book_->kind != kQzxTextBook) return;
  const QzxPageGeometry geometry =
      QzxPageGeometry::Of(pageRect_, View().widthMargin, View().heightMargin, View().widePageView);
  // A new page hides the movie of the page before; its own first movie
  // starts again while it is drawn.
  flash_.Hide();
  pageFlashCount_ = 0;
  const CBookRender::Options options{
      View().useSameFont, [this](const QzxObject& object, const RECT& box) { return StartPageFlash(object, box); }};
  const int32_t current = book_->currentTextPage;
  if (View().twoPageView) {
    const int32_t left = current % 2 == 0 ? current - 1 : current;
    if (left >= 1) render_.DrawPage(dc, *book_, left, geometry.left, true, options);
    render_.DrawPage(dc, *book_, left + 1, geometry.right, false, options);
    drawGutter(dc, (pageRect_.left + pageRect_.right - kGutterWidth) / 2, pageRect_.top, pageRect_.bottom);
  } else if (current >= 1) {
    render_.DrawPage(dc, *book_, current, geometry.single, true, options);
  }
  DrawFooters(dc, geometry);
  shownPageCount_ = book_->PageCount();
  shownPage_ = current;
}

// A movie book's page: the window's background colour with the movie laid
// over it, inside a small frame and below the title band.
void CQzxPlayer::DrawFlashBook(HDC dc) {
  dc->fillRect(pageRect_, RGB(252, 250, 242));
  const RECT area{pageRect_.left + 2, pageRect_.top + 90, pageRect_.right - 2, pageRect_.bottom - 10};
  ShowFlashBook(book_.get(), &flash_, area);
  shownPageCount_ = 1;
  shownPage_ = 1;
}

bool CQzxPlayer::StartPageFlash(const QzxObject& object, const RECT& box) {
  if (pageFlashCount_ >= 1 || !object.media) return false;
  if (book_->type >= 4 && book_->type <= 8) {
    std::optional<std::string> bytes = book_->package ? book_->package->ReadEntry(object.media->path) : std::nullopt;
    if (!bytes) return false;
    PlayFlashBytes(&flash_, *bytes, box, object.media->path);
    flash_.ShowFlash();
  } else {
    if (!PlayFlashFileOfBook(*book_, &flash_, object.media->path, box)) return false;
  }
  ++pageFlashCount_;
  return true;
}

// "page / count", with the reading position in percent after it when
// asked: how far the page's end lies into the book's objects.
std::u16string CQzxPlayer::FooterText(int32_t page, bool withPercent) const {
  const int32_t count = book_->PageCount();
  if (!withPercent || !View().showPosPercent) return format("%d / %d", page, count);
  return format("%d / %d ", page, count) + FooterPercentText(ShownPercentOfPage(page));
}

double CQzxPlayer::ShownPercentOfPage(int32_t page) const {
  const int32_t count = book_->PageCount();
  const int32_t lastObject = int32_t(book_->objects.size()) - 1;
  const int32_t end = page < count ? int32_t(book_->pageStarts[size_t(page)]) : lastObject;
  return ShownPercent(PageIndex{page - 1}, count, MarkablePosition{end}, MarkablePosition{std::max(lastObject, 0)});
}

int32_t CQzxPlayer::LastShownTextPage() const {
  const int32_t current = book_->currentTextPage;
  return View().twoPageView && current % 2 == 1 && current < book_->PageCount() ? current + 1 : current;
}

double CQzxPlayer::ShownPercentNow() const {
  // An image book's pages are all the book there is.
  if (const QzxImageBook* images = ImageModel())
    return ShownPercent(PageIndex{book_->currentImagePage - 1}, images->PageCount(), MarkablePosition{0},
                        MarkablePosition{0});
  return ShownPercentOfPage(LastShownTextPage());
}

void CQzxPlayer::DrawFooters(HDC dc, const QzxPageGeometry& geometry) {
  const int32_t current = book_->currentTextPage;
  const int32_t count = book_->PageCount();
  if (current < 1) return;
  const COLORREF previous = dc->setTextColor(kFooterColour);
  const int32_t y = pageRect_.bottom - geometry.band - 40;
  QzxFontPainter& painter = render_.Painter();
  if (View().showEBPage) {
    const int32_t middle = (pageRect_.left + pageRect_.right) / 2;
    if (!View().twoPageView) {
      painter.DrawLabel(dc, interfaceFont_, FooterText(current, true), middle, y, true);
    } else if (current % 2 == 0) {
      painter.DrawLabel(dc, interfaceFont_, FooterText(current - 1, false), middle / 2, y, true);
      painter.DrawLabel(dc, interfaceFont_, FooterText(current, true), middle / 2 * 3, y, true);
    } else if (current == count) {
      painter.DrawLabel(dc, interfaceFont_, FooterText(current, true), middle / 2, y, true);
    } else {
      painter.DrawLabel(dc, interfaceFont_, FooterText(current, false), middle / 2, y, true);
      painter.DrawLabel(dc, interfaceFont_, FooterText(current + 1, true), middle / 2 * 3, y, true);
    }
  }
  if (View().showPBPage) {
    const int32_t firstPage = View().twoPageView && current % 2 == 0 ? current - 1 : current;
    const int32_t lastPage = LastShownTextPage();
    painter.DrawLabel(dc, interfaceFont_,
                      format(" 종이책:%d~%dp", book_->PaperPageOfPage(firstPage), book_->LastPaperPageOfPage(lastPage)),
                      pageRect_.left + geometry.side, y, false);
  }
  dc->setTextColor(previous);
}

// ---- Hit tests -------------------------------------------------------------------

// The window shows the page surface below its toolbar band (none in the
// wide page view) and hands in its own points.  Every hit test maps them
// the same way: a point the page shows hits what was drawn there.
POINT CQzxPlayer::SurfacePoint(POINT point) const {
  return POINT{point.x + pageRect_.left, point.y + pageRect_.top - QzxTitleBand(View().widePageView)};
}

// The link an object lies in: the last link starting at or before it.
// Only objects inside a link element have one.
const QzxLink* CQzxPlayer::LinkOfObject(int32_t object) const {
  if (!book_ || object < 0 || object >= int32_t(book_->objects.size()) || !book_->objects[size_t(object)].linkMark)
    return nullptr;
  const QzxLink* found = nullptr;
  for (const QzxLink& link : book_->links)
    if (link.firstObject <= object) found = &link;
  return found;
}

int32_t CQzxPlayer::HitTestPage(POINT point) {
  if (!book_) return kHitNothing;
  const std::optional<int32_t> object = render_.ObjectAt(SurfacePoint(point));
  if (!object) return kHitNothing;
  const uint8_t kind = book_->objects[size_t(*object)].kind;
  if (kind == kQzxFootnoteMark) return kHitFootnote;
  int32_t hit = kind == kQzxImage ? kHitImage : kHitText;
  if (const std::optional<int32_t> linked = render_.LinkObjectAt(SurfacePoint(point))) {
    if (const QzxLink* link = LinkOfObject(*linked)) {
      if (link->kind == kQzxClipLink) return kHitClip;
      if (link->kind == kQzxExternalLink) return kHitExternalLink;
      hit = hit == kHitImage ? kHitImageLink : kHitTextLink;
    }
  }
  return hit;
}

bool CQzxPlayer::HitTestContent(POINT point, std::u16string& name, std::vector<uint8_t>& bytes) {
  if (!book_) return false;
  const std::optional<int32_t> object = render_.ObjectAt(SurfacePoint(point));
  if (!object) return false;
  auto readEntry = [&](const std::u16string& entry) {
    std::optional<std::string> content;
    if (book_->package) {
      content = book_->package->ReadEntry(entry);
    } else if (const std::optional<std::u16string> file = book_->ResolveContentPath(entry)) {
      content = lumeno::readFileBytes(lumeno::toNativePath(*file));
    }
    if (!content) return false;
    bytes.assign(content->begin(), content->end());
    return true;
  };
  if (const QzxLink* link = LinkOfObject(*object)) {
    name = link->target;
    return link->kind == kQzxClipLink ? readEntry(link->target) : true;
  }
  const QzxObject& found = book_->objects[size_t(*object)];
  if (found.kind == kQzxImage && found.media) {
    name = found.media->path;
    return readEntry(found.media->path);
  }
  return false;
}

bool CQzxPlayer::ClickLink(POINT point, LinkTarget& target) {
  if (!book_) return false;
  const std::optional<int32_t> object = render_.ObjectAt(SurfacePoint(point));
  const QzxLink* link = object ? LinkOfObject(*object) : nullptr;
  if (!link) return false;
  switch (link->kind) {
    case kQzxInternalLink:
      for (const QzxAnchor& anchor : book_->anchors) {
        if (lumeno::equalsIgnoreCase(anchor.id, link->target)) {
          target.position = anchor.object;
          target.target = link->target;
          return true;
        }
      }
      return false;
    case kQzxExternalLink:
      target.target = link->target;
      return true;
    default:
      return false;
  }
}

void CQzxPlayer::ClickObject(POINT point) {
  if (!book_) return;
  const std::optional<int32_t> object = render_.LinkObjectAt(SurfacePoint(point));
  if (!object || book_->objects[size_t(*object)].kind != kQzxFootnoteMark) return;
  // A second click on a mark while its footnote is chosen closes it.
  if (footnoteChosen_) {
    footnote_.ClearObjects();
    footnoteChosen_ = false;
    return;
  }
  footnote_.SetObjects(*object + 1, book_->FootnoteEnd(*object + 1), book_.get());
  footnoteChosen_ = true;
}

}  // namespace Qorin
