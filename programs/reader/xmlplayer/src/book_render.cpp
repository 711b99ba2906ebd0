// The text-page renderer; see book_render.h.
#include "reader_xml/book_render.h"

#include <algorithm>

#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "platform/file_bytes.h"
#include "platform/image_codec.h"
#include "platform/paths.h"
#include "tavik/tavik.h"

namespace Qorin {

namespace {

// Draws the text pages of a laid-out book and remembers where each object landed. DrawPage takes a
// page's object range from the book's page starts and breaks it into lines by the sizes stored in
// the objects; DrawLine aligns or justifies a line, and a QzxLineWalker puts its objects down one
// after the other. Characters go through QzxFontPainter, pictures, movie frames and footnote marks
// through DrawQzxObject. The hit regions gathered on the way answer ObjectAt and LinkObjectAt, so
// these speak of the last drawing, and the drawn book must live as long as they are asked.
constexpr COLORREF kLinkColour = RGB(0, 0, 255);
// LOGFONT height 0 asks for the platform's default, as the measuring does.
constexpr int32_t kDefaultPixelSize = 16;

bool isHidden(const QzxObject& object) { return (object.flags & kQzxHidden) != 0; }

// Objects a line may end with: everything else at a line's end is a blank.
bool endsLine(const QzxObject& object) {
  return !isHidden(object) && (object.kind == kQzxCharacter || object.kind == kQzxImage ||
                               object.kind == kQzxFlash || object.kind == kQzxFootnoteMark);
}

// Objects a line may start with: indents and fixed spaces stay, plain
// spaces and line breaks at a line's start are dropped.
bool startsLine(const QzxObject& object) {
  return !isHidden(object) &&
         (endsLine(object) || object.kind == kQzxFixedSpace || object.kind == kQzxIndent || object.kind == kQzxTab);
}

bool usesStyleFont(int32_t bookType, uint8_t kind) {
  // Books of other types, type 2 for example, take the stock font for every object, whatever style
  // it names.
  const bool typeHasStyles = bookType == 1 || (bookType >= 3 && bookType <= 8);
  return typeHasStyles && (kind == kQzxCharacter || kind == kQzxSpace || kind == kQzxFixedSpace ||
                           kind == kQzxIndent || kind == kQzxTab);
}

// The stock font of books that carry no styles.
LOGFONTW systemFont() {
  LOGFONTW font;
  font.lfHeight = -kDefaultPixelSize;
  std::u16string_view face = u"나눔고딕";
  std::copy(face.begin(), face.end(), font.lfFaceName);
  return font;
}

// Flips the colour bits and keeps the top byte, so 0xFF000000 becomes 0xFFFFFFFF and a second call
// restores the pixels. Only the part of the rectangle inside the clip box is touched.
void invert(HDC dc, const RECT& rect) {
  lumeno::Bitmap* bitmap = dc ? dc->bitmap() : nullptr;
  if (!bitmap) return;
  const RECT clip = dc->clipBox();
  for (int32_t y = std::max(rect.top, clip.top); y < std::min(rect.bottom, clip.bottom); ++y) {
    uint32_t* row = bitmap->row(y);
    for (int32_t x = std::max(rect.left, clip.left); x < std::min(rect.right, clip.right); ++x)
      row[x] = (row[x] & 0xFF000000u) | (~row[x] & 0x00FFFFFFu);
  }
}

}  // namespace

// The first object that is no blank decides for the whole line. A line of blanks only, or one that
// reaches an index outside the book, gets 1, the value DrawLine justifies.
int32_t QzxLineAlignment(const QzxBook& book, int32_t first, int32_t last) {
  // The 64-bit counter cannot overflow when `last` is the largest 32-bit number.
  for (int64_t i = first; i <= last; ++i) {
    if (i < 0 || i >= int64_t(book.objects.size())) return 1;
    const QzxObject& object = book.objects[size_t(i)];
    // Blanks carry no alignment: a centred heading written after an
    // indent and a space in the document is still centred.
    if (object.kind == kQzxSpace || object.kind == kQzxFixedSpace || object.kind == kQzxIndent ||
        object.kind == kQzxTab)
      continue;
    const uint8_t alignment = object.style < book.styles.size() ? book.styles[object.style].alignment : 1;
    // An object's own flag works beside its style, and centring is tested first: a centred object
    // in a right-aligned style is centred.
    if (alignment == 2 || (object.flags & kQzxCentred)) return 2;
    if (alignment == 3 || (object.flags & kQzxRightAligned)) return 3;
    return 1;
  }
  return 1;
}

// ---- Fonts -------------------------------------------------------------------

QzxFontPainter::QzxFontPainter() : fonts_(TavikFactory_new(nullptr)) {}
QzxFontPainter::~QzxFontPainter() { TavikFactory_free(&fonts_); }

namespace {

ITavik* tavikOf(TavikFactory* fonts, const LOGFONTW& font) {
  // The sign of the height is dropped here: -20 and 20 both ask for 20 pixels, and 0 for 16.
  const int32_t size = font.lfHeight == 0 ? kDefaultPixelSize : std::abs(font.lfHeight);
  return TavikFactory_getTavik(fonts, font.lfFaceName[0] ? font.lfFaceName : u"sans-serif", size,
                               font.lfWeight >= 600 ? 700 : 400, font.lfItalic ? 1 : 0);
}

}  // namespace

// `baseline` is the bottom edge of the text cell, not the line the letters stand on; that lies the
// font's descent higher. With baseline 100, a cell 20 high and a descent of 4, the cell covers
// rows 80 to 99, the underline is row 97 and the strike-out row 90. Returns the width drawn, 0
// without a font or text.
int32_t QzxFontPainter::DrawText(HDC dc, const LOGFONTW& font, std::u16string_view text, int32_t x,
                                 int32_t baseline) {
  ITavik* tavik = tavikOf(fonts_, font);
  if (!tavik || text.empty()) return 0;
  SIZE size{0, 0};
  Tavik_getSize(tavik, text.data(), int32_t(text.size()), &size);
  RECT cell{x, baseline - size.cy, x + size.cx, baseline};
  Tavik_draw(tavik, text.data(), int32_t(text.size()), dc, &cell, DT_LEFT);
  const TavikMetrics* metrics = Tavik_getMetrics(tavik);
  const int32_t descent = metrics ? metrics->descent : 0;
  if (font.lfUnderline) dc->fillRect(RECT{x, baseline - descent + 1, x + size.cx, baseline - descent + 2}, dc->textColor());
  if (font.lfStrikeOut) {
    const int32_t middle = baseline - size.cy / 2;
    dc->fillRect(RECT{x, middle, x + size.cx, middle + 1}, dc->textColor());
  }
  return size.cx;
}

// Unlike DrawText this places the cell by its top edge. When `centred`, `x` is the middle: a label
// 31 wide at x 100 starts at 85.
void QzxFontPainter::DrawLabel(HDC dc, const LOGFONTW& font, std::u16string_view text, int32_t x, int32_t top,
                               bool centred) {
  ITavik* tavik = tavikOf(fonts_, font);
  if (!tavik || text.empty()) return;
  SIZE size{0, 0};
  Tavik_getSize(tavik, text.data(), int32_t(text.size()), &size);
  const int32_t left = centred ? x - size.cx / 2 : x;
  RECT cell{left, top, left + size.cx, top + size.cy};
  Tavik_draw(tavik, text.data(), int32_t(text.size()), dc, &cell, DT_LEFT);
}

// The four one-pixel strips lie inside the rectangle, as its right and bottom edges are exclusive;
// an empty rectangle draws nothing.
void DrawOutline(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  dc->fillRect(RECT{r.left, r.top, r.right, r.top + 1}, colour);
  dc->fillRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, colour);
  dc->fillRect(RECT{r.left, r.top, r.left + 1, r.bottom}, colour);
  dc->fillRect(RECT{r.right - 1, r.top, r.right, r.bottom}, colour);
}

void DrawFootnoteMark(HDC dc, QzxFontPainter& painter, const RECT& rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  dc->fillRect(rect, RGB(232, 240, 250));
  DrawOutline(dc, rect, RGB(70, 110, 170));
  LOGFONTW font;
  // The label takes three fifths of the mark's height but at least 8 pixels: 12 in a mark 20 high.
  // The value is negative, so adding it below subtracts the text height: (20 - 12) / 2 - 1 puts
  // the label 3 pixels under the top.
  font.lfHeight = -std::max(8, int32_t(rect.bottom - rect.top) * 3 / 5);
  std::u16string_view face = u"나눔고딕";
  std::copy(face.begin(), face.end(), font.lfFaceName);
  // Colour and background mode are put back at the end, because the mark is drawn in the middle of
  // a line whose walker has set its own.
  const COLORREF previous = dc->setTextColor(RGB(40, 80, 150));
  const int previousMode = dc->setBkMode(TRANSPARENT);
  painter.DrawLabel(dc, font, u"주석", (rect.left + rect.right) / 2, rect.top + (rect.bottom - rect.top + font.lfHeight) / 2 - 1,
                    true);
  dc->setBkMode(previousMode);
  dc->setTextColor(previous);
}

// ---- Lines -------------------------------------------------------------------

QzxLineWalker::QzxLineWalker(HDC dc, QzxFontPainter& painter, lumeno::ImageCache& pictures, const QzxBook& book,
                             bool useSameFont, int32_t x, int32_t baseline, int32_t share, int32_t extra)
    : dc_(dc), painter_(painter), pictures_(pictures), book_(book), useSameFont_(useSameFont), x_(x), baseline_(baseline),
      share_(share), extra_(extra), previousColour_(dc->textColor()), previousMode_(dc->setBkMode(TRANSPARENT)) {}

// Puts back the text colour and the background mode found at construction, so the device context
// must outlive the walker.
QzxLineWalker::~QzxLineWalker() {
  dc_->setBkMode(previousMode_);
  dc_->setTextColor(previousColour_);
}

// Returns the object's left edge and leaves x_ at the start of the next object. The two together
// span the object and the gap after it, which DrawLine uses as the hit region.
int32_t QzxLineWalker::Draw(const QzxObject& object, int32_t advance) {
  const int32_t left = x_;
  COLORREF colour = object.style < book_.styles.size() ? book_.styles[object.style].color : 0;
  if (object.linkMark) colour = kLinkColour;
  dc_->setTextColor(colour);
  if (object.kind == kQzxCharacter) {
    painter_.DrawText(dc_, QzxObjectFont(book_, object, useSameFont_), std::u16string_view(&object.character, 1), x_,
                      baseline_);
  } else {
    const RECT box{x_, baseline_ - object.size.cy, x_ + advance, baseline_};
    // A starter that returns true has taken over the box, so the frame is not drawn over the
    // movie. Without a starter, or when it refuses, the place is framed.
    const bool playing = object.kind == kQzxFlash && startFlash_ && *startFlash_ && (*startFlash_)(object, box);
    if (!playing) DrawQzxObject(dc_, painter_, pictures_, book_, object, box);
  }
  x_ += advance + share_;
  // The pixels left over from the even share go one each to the first objects of the line.
  if (extra_ > 0) {
    ++x_;
    --extra_;
  }
  if (object.linkMark) {
    // The line under a link begins at its first character or picture, so blanks before that stay
    // bare. Later blanks are underlined too, and as the strip reaches to the new x_ it has no
    // holes at justified gaps.
    if (!inLinkRun_ && (object.kind == kQzxCharacter || object.kind == kQzxImage)) inLinkRun_ = true;
    if (inLinkRun_) dc_->fillRect(RECT{left, baseline_ - 1, x_, baseline_}, kLinkColour);
  } else {
    inLinkRun_ = false;
  }
  return left;
}

// ---- Pages -------------------------------------------------------------------

LOGFONTW QzxObjectFont(const QzxBook& book, const QzxObject& object, bool useSameFont) {
  // A style index outside the book's table falls back to the stock font instead of reading past
  // the table.
  if (!usesStyleFont(book.type, object.kind) || object.style >= book.styles.size()) return systemFont();
  const QzxStyle& style = book.styles[object.style];
  // Style 0 is the base style, handed to CreateFont so that the text comes out in the common font.
  if (useSameFont && !book.styles.empty()) {
    LOGFONTW font = style.CreateFont(&book.styles[0]);
    if (object.flags == 0 && object.linkMark) font.lfUnderline = 1;
    return font;
  }
  if (object.flags == 0) return style.font;
  LOGFONTW font = style.CreateFont();
  // The flags are laid on a copy of the font, so the style shared with other objects stays
  // unchanged.
  if (object.flags & kQzxBold) font.lfWeight = FW_BOLD;
  if (object.flags & kQzxItalic) font.lfItalic = 1;
  if (object.flags & kQzxUnderline) font.lfUnderline = 1;
  if (object.flags & kQzxLineThrough) font.lfStrikeOut = 1;
  if (object.linkMark) font.lfUnderline = 1;
  return font;
}

namespace {

// Pictures are decoded at the size they are drawn: a figure of a huge
// image costs the memory and time of its place on the page.
// Each is kept, at its drawn size, under the player's image budget.
std::shared_ptr<const lumeno::Bitmap> decodeForBox(lumeno::ImageCache& pictures, std::u16string_view name,
                                                   const std::optional<std::string>& bytes, const RECT& target) {
  if (!bytes) return nullptr;
  return pictures.image(name, std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()),
                        SIZE{target.right - target.left, target.bottom - target.top});
}

void drawPicture(HDC dc, lumeno::ImageCache& pictures, const QzxBook& book, const QzxObject& object,
                 const RECT& target) {
  if (!object.media) return;
  std::shared_ptr<const lumeno::Bitmap> picture;
  // These types read their pictures out of the package, and a picture that is missing or cannot be
  // decoded leaves a frame. For the other types the place stays empty.
  if (book.type >= 4 && book.type <= 8) {
    if (book.package)
      picture = decodeForBox(pictures, object.media->path, book.package->ReadEntry(object.media->path), target);
    if (!picture) {
      DrawOutline(dc, target, RGB(0, 0, 0));
      return;
    }
  } else if (const std::optional<std::u16string> file = book.ResolveContentPath(object.media->path)) {
    // Content paths never leave the book's folder.
    picture = decodeForBox(pictures, *file, lumeno::readFileBytes(lumeno::toNativePath(*file)), target);
  }
  if (picture) dc->stretchBlt(target, *picture, RECT{0, 0, picture->width(), picture->height()});
}

}  // namespace

void DrawQzxObject(HDC dc, QzxFontPainter& painter, lumeno::ImageCache& pictures, const QzxBook& book,
                   const QzxObject& object, const RECT& box) {
  // Characters are drawn by the walker before it gets here. Blanks and breaks fall to the default
  // and draw nothing; the walker still moves on by their width.
  switch (object.kind) {
    case kQzxImage:
      drawPicture(dc, pictures, book, object, box);
      break;
    case kQzxFlash:
      // Movies are not played inside the page: their place is framed.
      DrawOutline(dc, box, RGB(0, 0, 0));
      break;
    case kQzxFootnoteMark:
      DrawFootnoteMark(dc, painter, box);
      break;
    default:
      break;
  }
}

void CBookRender::DrawLine(HDC dc, const Line& line, int32_t& y, int32_t left, const Options& options) {
  // `y` comes in as the line's top and leaves as its bottom. Objects hang from that bottom edge
  // upwards, so a small letter beside a tall picture stands on the same line.
  y += line.height;
  int32_t x = left;
  // An object wider than the column gives negative free space; as 0 it keeps the line at the left
  // edge instead of shifting it out.
  const int32_t freeWidth = std::max(0, line.freeWidth);
  // Needing two different ends also keeps the division by `gaps` below away from zero. A line cut
  // by the page's end is spread like a wrapped one.
  bool spread = line.first != line.last && !line.endedByLineBreak;
  switch (QzxLineAlignment(*book_, line.first, line.last)) {
    case 2:
      x += freeWidth / 2;
      spread = false;
      break;
    case 3:
      x += freeWidth;
      spread = false;
      break;
    default:
      break;
  }
  const int32_t gaps = line.last - line.first;
  // Five objects with 10 free pixels have 4 gaps: a share of 2 and 2 left over, so the gaps are 3,
  // 3, 2 and 2 and the line fills the column.
  QzxLineWalker walker(dc, painter_, pictures_, *book_, options.useSameFont, x, y, spread ? freeWidth / gaps : 0,
                       spread ? freeWidth % gaps : 0);
  walker.SetFlashStarter(&options.startFlash);
  for (int32_t i = line.first; i <= line.last; ++i) {
    const QzxObject& object = book_->objects[size_t(i)];
    if (isHidden(object)) continue;
    const int32_t start = walker.Draw(object, object.size.cx);
    // Objects without width or height, and lines that end above the surface, take no region. A
    // region has the full height of its line, so a click above a small letter still finds it.
    if (start < walker.x() && y > 0 && line.height > 0) {
      const RECT region{start, y - line.height, walker.x(), y};
      regions_.push_back(QzxHitRegion{region, i});
      // Inverting comes after drawing and covers the gap too, so neighbouring hits join into one
      // bar.
      if (book_->searchDisplay && object.kind == kQzxCharacter && (object.flags & kQzxSearchHit)) invert(dc, region);
    }
  }
}

void CBookRender::DrawPage(HDC dc, const QzxBook& book, int32_t page, const RECT& area, bool firstPage,
                           const Options& options) {
  // Cleared before the page is checked, so a page outside the book leaves no regions of the
  // earlier drawing. The second page of a spread passes false and adds to the first one's.
  if (firstPage) regions_.clear();
  if (!dc || page < 1 || page > book.PageCount()) return;
  book_ = &book;
  const int32_t first = int32_t(book.pageStarts[size_t(page - 1)]);
  // A page ends before the next page's first object, the last page with the book: starts 0, 120,
  // 250 make page 2 the objects 120 to 249. Nothing below compares with the bottom of `area`; the
  // page starts alone decide how much is drawn.
  const int32_t last =
      page < book.PageCount() ? int32_t(book.pageStarts[size_t(page)]) - 1 : int32_t(book.objects.size()) - 1;
  if (last < first || first < 0 || last >= int32_t(book.objects.size())) return;

  const int32_t width = area.right - area.left;
  const auto& objects = book.objects;
  auto widthOf = [&](int32_t i) { return isHidden(objects[size_t(i)]) ? 0 : objects[size_t(i)].size.cx; };
  int32_t y = area.top;
  Line line{first, first, 0, 0, false};
  int32_t used = 0;
  // Drops blanks at the end and then at the start of a line, giving their
  // width back to the free space.
  auto trim = [&](Line& trimmed) {
    // Stops with one object left, so a line of blanks keeps valid ends.
    while (trimmed.last > trimmed.first && !endsLine(objects[size_t(trimmed.last)])) {
      trimmed.freeWidth += widthOf(trimmed.last);
      --trimmed.last;
    }
    while (trimmed.first < trimmed.last && !startsLine(objects[size_t(trimmed.first)])) {
      trimmed.freeWidth += widthOf(trimmed.first);
      ++trimmed.first;
    }
  };
  // Whether a visible object has come since the last break; hidden objects after it then make no
  // line of their own.
  bool open = false;
  for (int32_t d = first; d <= last; ++d) {
    const QzxObject& object = objects[size_t(d)];
    if (isHidden(object)) continue;
    open = true;
    // An object that turns out not to fit belongs to the next line, so the line it leaves needs
    // the height from before it.
    const int32_t heightBefore = line.height;
    if (object.kind != kQzxNewPage) {
      used += object.size.cx;
      line.height = std::max(line.height, int32_t(object.size.cy));
    }
    // Tested before the overflow below, so a break closes the line it stands on even when its own
    // width passes the column.
    if (object.kind == kQzxLineBreak || object.kind == kQzxNewPage) {
      Line ended = line;
      ended.last = d;
      ended.freeWidth = width - used;
      ended.endedByLineBreak = object.kind == kQzxLineBreak;
      // Blanks dropped at the start give their width back, so a centred
      // heading after a space is centred on what is drawn.
      while (ended.first < ended.last && !startsLine(objects[size_t(ended.first)])) {
        ended.freeWidth += widthOf(ended.first);
        ++ended.first;
      }
      DrawLine(dc, ended, y, area.left, options);
      y += book.lineGap;
      line = Line{d + 1, d + 1, 0, 0, false};
      used = 0;
      open = false;
      continue;
    }
    // The second condition lets an object wider than the column stand at the start of a line,
    // instead of closing a line with nothing in it.
    if (used > width && d > line.first) {
      Line ended = line;
      ended.height = heightBefore;
      ended.last = d - 1;
      // Takes the width of the object that did not fit out again: in a column of 100, an object of
      // 10 after 95 makes `used` 105, and the line has 100 - (105 - 10) = 5 free.
      ended.freeWidth = width - (used - object.size.cx);
      trim(ended);
      DrawLine(dc, ended, y, area.left, options);
      y += book.lineGap;
      // The object that did not fit opens the new line, with its height and width already counted.
      line = Line{d, d, int32_t(object.size.cy), 0, false};
      used = object.size.cx;
    }
  }
  // The rest of the page has no break to close it and is drawn here; without this the last line
  // would be lost.
  if (open && line.first <= last) {
    line.last = last;
    line.freeWidth = width - used;
    trim(line);
    DrawLine(dc, line, y, area.left, options);
  }
}

std::optional<int32_t> CBookRender::ObjectAt(POINT point) const {
  for (const QzxHitRegion& region : regions_) {
    const RECT& r = region.rect;
    // Right and bottom edges are exclusive, so a point where two regions touch belongs to one of
    // them. Should regions overlap, the one drawn first wins.
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) return region.object;
  }
  return std::nullopt;
}

std::optional<int32_t> CBookRender::LinkObjectAt(POINT point) const {
  const std::optional<int32_t> object = ObjectAt(point);
  // The index is checked against the book as it is now, since the regions date from the last
  // drawing. Footnote marks count as links even without a link mark.
  if (!object || !book_ || *object >= int32_t(book_->objects.size())) return std::nullopt;
  const QzxObject& found = book_->objects[size_t(*object)];
  if (found.linkMark || found.kind == kQzxFootnoteMark) return object;
  return std::nullopt;
}

}  // namespace Qorin
