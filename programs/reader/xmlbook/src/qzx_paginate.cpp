// Pagination: one pass over the measured objects that breaks them into
// lines of the column width and lines into pages of the page height, and
// records the first object of every page.  Pages that would show nothing
// (runs of new-page marks, a new page at the very start) are not made.
#include <algorithm>

#include "xmlbook/qzx_book.h"

namespace Qorin {

bool QzxBook::IsBlankRange(int32_t first, int32_t last) const {
  bool afterNewPage = false;
  for (int64_t i = first; i <= last; ++i) {
    if (i < 0 || i >= int64_t(objects.size())) continue;
    switch (objects[size_t(i)].kind) {
      case kQzxCharacter:
      case kQzxImage:
      case kQzxFlash:
      case kQzxFootnoteMark:
        return false;
      case kQzxNewPage:
        if (afterNewPage) return false;
        afterNewPage = true;
        break;
      default:
        afterNewPage = false;
        break;
    }
  }
  return true;
}

bool QzxBook::Paginate(int32_t width, int32_t height, bool force, bool twoPage, int32_t gutter) {
  if (!force && width == lastLayoutWidth && height == lastLayoutHeight && pageStarts.size() > 1) return true;
  pageStarts.clear();
  lastLayoutWidth = width;
  lastLayoutHeight = height;
  if (objects.empty()) return true;
  pageStarts.push_back(0);

  // A window smaller than its margins still lays out: columns and pages
  // are at least one pixel, so no scaling divides by zero.
  const int64_t column = std::max<int64_t>(1, twoPage ? (int64_t(width) - gutter) / 2 : width);
  const int64_t pageHeight = std::max<int64_t>(1, height);
  const int64_t gap = lineGap;

  int64_t lineStart = 0, endedLineStart = 0, pageStart = 0;
  int64_t lineWidth = 0, lineHeight = 0, heightBefore = 0, used = 0;
  const int64_t last = int64_t(objects.size()) - 1;

  const auto breakPageBefore = [&](int64_t start) {
    if (IsBlankRange(int32_t(pageStart), int32_t(start - 1)) && !pageStarts.empty()) pageStarts.pop_back();
    pageStarts.push_back(uint32_t(start));
    pageStart = start;
  };

  for (int64_t i = 0; i <= last; ++i) {
    QzxObject& object = objects[size_t(i)];
    if (object.flags & kQzxHidden) continue;
    if ((object.kind == kQzxImage || object.kind == kQzxFlash) && object.media) {
      int64_t w = object.media->width, h = object.media->height;
      if (w > column && w > 0) {
        h = h * column / w;
        w = column;
      }
      if (h > pageHeight && h > 0) {
        w = w * pageHeight / h;
        h = pageHeight;
      }
      object.size = {int32_t(w), int32_t(h)};
    }
    if (object.kind == kQzxIndent && object.size.cx > column / 2) object.size.cx = int32_t(column / 2);

    lineWidth += object.size.cx;
    heightBefore = lineHeight;
    if (object.size.cy > lineHeight && object.size.cy <= pageHeight) lineHeight = object.size.cy;

    bool lineEnded = false;
    if (object.kind == kQzxLineBreak || object.kind == kQzxNewPage) {
      endedLineStart = lineStart;
      lineStart = i + 1;
      used += gap + lineHeight;
      lineWidth = 0;
      lineHeight = 0;
      lineEnded = true;
    } else if (lineWidth > column) {
      endedLineStart = lineStart;
      lineStart = i;
      used += gap + heightBefore;
      lineWidth = object.size.cx;
      lineHeight = object.size.cy;
      lineEnded = true;
    }
    if (i == last && !lineEnded) {
      used += gap + lineHeight;
      endedLineStart = lineStart;
      lineStart = i;
      lineWidth = 0;
      lineHeight = 0;
      lineEnded = true;
    }
    if (!lineEnded) continue;

    if (used > pageHeight) {
      if (endedLineStart != 0 && endedLineStart != pageStart) breakPageBefore(endedLineStart);
      used = gap + heightBefore + lineHeight;
    }
    if (object.kind == kQzxNewPage) {
      if (lineStart != pageStart && lineStart <= last) breakPageBefore(lineStart);
      used = 0;
    }
  }
  return true;
}

}  // namespace Qorin
