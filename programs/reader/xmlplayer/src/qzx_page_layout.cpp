// The footnote pages; see qzx_page_layout.h.
#include "reader_xml/qzx_page_layout.h"

#include <algorithm>

#include "platform/device_context.h"

namespace Qorin {

namespace {

constexpr int32_t kLineGap = 10;

// Tells which kinds add their width, and mostly their height, to a line in LinesOf. DrawLine uses
// the same test to give back the width of objects it trims, so both must agree.
bool countsOnLine(uint8_t kind) { return (kind >= 1 && kind <= 9) || kind == kQzxFootnoteMark; }
bool isBreak(uint8_t kind) { return kind == kQzxLineBreak || kind == kQzxNewPage; }
bool endsDrawnLine(uint8_t kind) {
  return kind == kQzxCharacter || kind == kQzxImage || kind == kQzxFlash || kind == kQzxFootnoteMark;
}
bool startsDrawnLine(uint8_t kind) {
  return endsDrawnLine(kind) || kind == kQzxFixedSpace || kind == kQzxIndent || kind == kQzxTab;
}

// Pictures and framed objects fit the area: first its width, then its
// height, keeping their proportions.
void fitToArea(QzxObject& object, int32_t width, int32_t height) {
  // Starting from the media's own size, where known, lets a picture grow again when a later area
  // is larger. It is only ever shrunk: 800 by 600 in an area of 400 by 200 becomes 400 by 300 and
  // then 266 by 200.
  SIZE size = object.size;
  if (object.media && object.media->width > 0 && object.media->height > 0)
    size = {object.media->width, object.media->height};
  if (size.cx > width && size.cx > 0) size = {width, int32_t(int64_t(size.cy) * width / size.cx)};
  if (size.cy > height && size.cy > 0) size = {int32_t(int64_t(size.cx) * height / size.cy), height};
  object.size = size;
}

}  // namespace

void QzxPageLayout::ClearObjects() {
  regions_.clear();
  pictures_.clear();
  book_ = nullptr;
  first_ = 0;
  // With first_ at 0 this makes an empty range.
  last_ = -1;
  dirty_ = true;
}

void QzxPageLayout::SetObjects(int32_t first, int32_t last, QzxBook* book) {
  ClearObjects();
  if (!book || book->objects.empty()) return;
  const int32_t lastObject = int32_t(book->objects.size()) - 1;
  book_ = book;
  first_ = std::clamp(first, 0, lastObject);
  // -1 means up to the last object. A last before first is raised to it, so the range holds at
  // least one object: 4 to 2 becomes 4 to 4.
  last_ = last == -1 ? lastObject : std::clamp(std::max(last, first_), 0, lastObject);
}

// Fills lines greedily and closes one before the object that would overflow it. In a width of 100,
// three objects of 40 give a line of two, 80 wide, and a line with the third. Heights are checked
// against area_, so Layout must have set it.
std::vector<QzxPageLayout::Line> QzxPageLayout::LinesOf(int32_t first, int32_t last, int32_t width,
                                                       bool drawing) const {
  std::vector<Line> lines;
  Line line{first, first, 0, 0};
  const int32_t areaHeight = area_.bottom - area_.top;
  for (int32_t i = first; i <= last; ++i) {
    const QzxObject& object = book_->objects[size_t(i)];
    // Kept because an object that turns out not to fit has already raised the height, which the
    // closed line must not inherit.
    const int32_t heightBefore = line.height;
    if (countsOnLine(object.kind)) line.width += object.size.cx;
    // Drawing leaves page breaks out of a line's height.
    const bool givesHeight = countsOnLine(object.kind) && !(drawing && object.kind == kQzxNewPage);
    if (givesHeight && object.size.cy > line.height && object.size.cy <= areaHeight) line.height = object.size.cy;
    // Tested before the width, so a break stays at the end of its line even when that line is
    // full. In the other branch, i > line.first leaves an object wider than the area alone on its
    // line instead of closing an empty one.
    if (isBreak(object.kind)) {
      line.last = i;
      lines.push_back(line);
      line = Line{i + 1, i + 1, 0, 0};
    } else if (line.width > width && i > line.first) {
      Line closed = line;
      closed.last = i - 1;
      closed.height = heightBefore;
      closed.width -= object.size.cx;
      lines.push_back(closed);
      line = Line{i, i, object.size.cx, givesHeight && object.size.cy <= areaHeight ? int32_t(object.size.cy) : 0};
    }
  }
  // Nothing is left open when the range ends with a break, and no empty line is added then.
  if (line.first <= last) {
    line.last = last;
    lines.push_back(line);
  }
  return lines;
}

// A page that would hold only breaks gives its start to the next page.
void QzxPageLayout::StartPage(uint32_t start) {
  if (!pageStarts_.empty() && pageStarts_.back() == start) return;
  if (!pageStarts_.empty() && book_->IsBlankRange(int32_t(pageStarts_.back()), int32_t(start) - 1))
    pageStarts_.pop_back();
  pageStarts_.push_back(start);
}

int32_t QzxPageLayout::Layout(const RECT& area) {
  if (!book_) return 0;
  // Same area and same objects: the page starts still hold, and 1 is returned as after a full
  // layout.
  if (!dirty_ && area.left == area_.left && area.top == area_.top && area.right == area_.right &&
      area.bottom == area_.bottom)
    return 1;
  area_ = area;
  const int32_t width = area.right - area.left;
  const int32_t height = area.bottom - area.top;
  for (int32_t i = first_; i <= last_; ++i) {
    QzxObject& object = book_->objects[size_t(i)];
    // The new sizes are written into the book's own objects, and LinesOf reads them, so this loop
    // comes first.
    if (object.kind == kQzxImage || object.kind == kQzxFlash) fitToArea(object, width, height);
    if (object.kind == kQzxIndent && object.size.cx > width / 2) object.size.cx = width / 2;
  }
  pageStarts_.assign(1, uint32_t(first_));
  int32_t pageHeight = 0;
  const std::vector<Line> lines = LinesOf(first_, last_, width, false);
  for (size_t n = 0; n < lines.size(); ++n) {
    const Line& line = lines[n];
    pageHeight += line.height + kLineGap;
    // Each line takes its height plus the gap: in a height of 100, lines of 30 reach 40, 80 and
    // 120, so the third starts a page. A line that already starts the page stays there even if it
    // is too tall.
    if (pageHeight > height && line.first != first_ && uint32_t(line.first) != pageStarts_.back()) {
      StartPage(uint32_t(line.first));
      // The new page holds the closed line and what the open line has so
      // far: the object that did not fit, or nothing after a break.
      int32_t openHeight = 0;
      if (!isBreak(book_->objects[size_t(line.last)].kind) && n + 1 < lines.size()) {
        const QzxObject& next = book_->objects[size_t(lines[n + 1].first)];
        if (countsOnLine(next.kind) && next.size.cy <= height) openHeight = next.size.cy;
      }
      pageHeight = line.height + openHeight + kLineGap;
    }
    // A page break as the very last object opens no further page.
    if (book_->objects[size_t(line.last)].kind == kQzxNewPage && line.last < last_) {
      StartPage(uint32_t(line.last + 1));
      pageHeight = 0;
    }
  }
  dirty_ = false;
  return 1;
}

void QzxPageLayout::DrawLine(HDC dc, const Line& line, int32_t left, int32_t& y) {
  const int32_t width = area_.right - area_.left;
  const auto& objects = book_->objects;
  int32_t first = line.first, last = line.last;
  int32_t freeWidth = width - line.width;
  // Read before the trimming below moves last away from the break.
  const bool endedByLineBreak = objects[size_t(line.last)].kind == kQzxLineBreak;
  // Objects that draw nothing at either end give their width back to the free space, so alignment
  // goes by what is seen. At least one object is kept.
  while (last > first && !endsDrawnLine(objects[size_t(last)].kind)) {
    if (countsOnLine(objects[size_t(last)].kind)) freeWidth += objects[size_t(last)].size.cx;
    --last;
  }
  while (first < last && !startsDrawnLine(objects[size_t(first)].kind)) {
    if (countsOnLine(objects[size_t(first)].kind)) freeWidth += objects[size_t(first)].size.cx;
    ++first;
  }
  freeWidth = std::max(0, freeWidth);
  const int32_t baseline = y + line.height;
  int32_t x = left;
  bool spread = false;
  switch (QzxLineAlignment(*book_, first, last)) {
    case 2:
      x += freeWidth / 2;
      break;
    case 3:
      x += freeWidth;
      break;
    default:
      // A line closed by a line break is not stretched. Needing two objects also keeps gaps from
      // being 0 in the divisions below: 50 free units over 4 gaps give 12 each and a remainder of
      // 2.
      spread = !endedByLineBreak && last > first;
      break;
  }
  const int32_t gaps = last - first;
  QzxLineWalker walker(dc, painter_, pictures_, *book_, styleFontsAsCreated, x, baseline, spread ? freeWidth / gaps : 0,
                       spread ? freeWidth % gaps : 0);
  for (int32_t i = first; i <= last; ++i) {
    const QzxObject& object = objects[size_t(i)];
    const int32_t start = walker.Draw(object, object.kind == kQzxNewPage ? 0 : object.size.cx);
    // An object that did not move the walker has no width to hit, so it gets no region.
    if (walker.x() != start && line.height > 0)
      regions_.push_back(QzxHitRegion{RECT{start, baseline - line.height, walker.x(), baseline}, i});
  }
  y = baseline + kLineGap;
}

void QzxPageLayout::DrawPage(HDC dc, int32_t page, int32_t x, int32_t y) {
  // Cleared before the checks, so a page that can't be drawn leaves no regions of the one drawn
  // before.
  regions_.clear();
  if (!book_ || !dc || dirty_ || page < 1 || page > PageCount()) return;
  const int32_t first = int32_t(pageStarts_[size_t(page - 1)]);
  const int32_t last = page < PageCount() ? int32_t(pageStarts_[size_t(page)]) - 1 : last_;
  if (last < first) return;
  for (const Line& line : LinesOf(first, last, area_.right - area_.left, true)) DrawLine(dc, line, x, y);
}

}  // namespace Qorin
