// Box geometry: construction with resolved edges, appending with baseline
// bookkeeping, outer sizes, widths, moves, the line operations used by line
// breaking and floats, page clones and the queries at a point.
#include "corvel/boxes.h"

#include <algorithm>
#include <array>

#include "corvel/pellin.h"
#include "corvel/shared_styles.h"
#include "corvel/style_record.h"
#include "corvel/text_values.h"
#include "platform/text.h"
#include "table_layout.h"

namespace Qorin {

namespace {

const TavikMetrics kNoMetrics{};

const TavikMetrics& metricsOf(const TavikMetrics* metrics) { return metrics ? *metrics : kNoMetrics; }

const TavikMetrics& fontMetrics(ITavik* font) { return metricsOf(Tavik_getMetrics(font)); }

uint8_t borderAndBackgroundFlags(const BoxEdgeWidths& box, const StyleRecord& style) {
  uint8_t flags = (box.borderLeft | box.borderTop | box.borderRight | box.borderBottom) != 0 ? kHasBorder : 0;
  if (style.background.color != kNoColor || !style.background.imageText.empty())
    flags = flags == kHasBorder ? (kHasBorder | kHasBackground) : kHasBackground;
  return flags;
}

bool widthIsAuto(const CPellin* element) { return styleOf(element).box.widthPx == kAutoLength; }

}  // namespace

const StyleRecord& styleOf(const CPellin* element) {
  static const StyleRecord kEmpty;
  return element && element->style ? *element->style : kEmpty;
}

int32_t objectCountOf(const IBox* box) {
  if (box->kind == kAnonymousBox) return static_cast<const CAnonymousBox*>(box)->objectCount;
  if (box->kind == kInlineBox || box->kind == kLineBox) return static_cast<const IBaseLineBox*>(box)->getObjectCount();
  return 0;
}

// ---- IBox ----

CPellin* IBox::getNode() const { return nullptr; }

void IBox::appendChild(IBox* child) {
  child->parent = this;
  child->nextSibling = nullptr;
  if (lastChild)
    lastChild->nextSibling = child;
  else
    firstChild = child;
  lastChild = child;
  dirty = 1;
}

void IBox::moveBy(int32_t dx, int32_t dy) {
  x += dx;
  y += dy;
  for (IBox* child = firstChild; child; child = child->nextSibling) child->moveBy(dx, dy);
}

// Percentages of margins and borders are taken against the space the box
// was given; the results go back into the style record, where drawing and
// the image code read them.  Paddings were resolved with the element.
void IContainerBox::resolveEdges(CPellin& element, BoxEdges& edges) {
  const BoxStyle& box = styleOf(&element).box;
  const int32_t em = styleOf(&element).font.sizePx;
  std::array<int32_t, 4> margins{}, borders{};
  bool changed = false;
  for (int side = 0; side < 4; ++side) {
    margins[side] = cssLengthOrPercentToPixels(box.margin[side], width, em);
    borders[side] = cssLengthOrPercentToPixels(box.border[side].widthText, width, em);
    changed = changed || margins[side] != box.marginPx[side] || borders[side] != box.border[side].width;
  }
  if (changed)
    restyle(element,
            PixelChange{
                1, {margins[0], margins[1], margins[2], margins[3], borders[0], borders[1], borders[2], borders[3]}},
            [&](StyleRecord& style) {
              style.box.marginPx = margins;
              for (int side = 0; side < 4; ++side) style.box.border[side].width = borders[side];
            });
  edges.assignEdges(styleOf(&element).box);
  edges.setEdgeSums();
}

void BoxEdges::setEdgeSums() {
  edgeLeft = marginLeft + borderLeft + paddingLeft;
  edgeTop = marginTop + borderTop + paddingTop;
  edgeRight = marginRight + borderRight + paddingRight;
  edgeBottom = marginBottom + borderBottom + paddingBottom;
}

const BoxEdgeWidths& edgesOf(const IBox& box) {
  static const BoxEdgeWidths kNone;
  const BoxEdgeWidths* edges = box.edgeWidths();
  return edges ? *edges : kNone;
}

// ---- CBlockBox ----

CBlockBox::CBlockBox(POINT position, SIZE available, CPellin* blockElement, int32_t floor)
    : IContainerBox(kBlockBox), element(blockElement) {
  x = position.x;
  y = position.y;
  width = available.cx;
  height = available.cy;
  if (!element) {
    contentWidth = width;
    contentHeight = height;
    columnFloor = floor;
    return;
  }
  resolveEdges(*element, *this);
  const StyleRecord& style = styleOf(element);
  floatCode = style.box.floatCode;
  if (floatCode == kFloatLeft || floatCode == kFloatRight) shrinkToFit = 1;
  keepColumn(floor);
  x += marginLeft;
  y += marginTop;
  const BoxStyle& box = style.box;
  contentWidth = box.widthPx;
  if (contentWidth == kAutoLength) {
    contentWidth = box.maxWidthPx;
    if (contentWidth == 0) contentWidth = width - edgeRight - edgeLeft;
  }
  if (contentWidth < 0) contentWidth = width;
  contentWidth = withinRoom(contentWidth);
  contentHeight = box.heightPx == kAutoLength ? height : box.heightPx;
  flags = borderAndBackgroundFlags(*this, style);
  columnFloor = box.widthPx == kAutoLength && box.maxWidthPx == 0 ? floor : std::min(floor, contentWidth / 2);
}

void CBlockBox::takeAutoMargins() {
  if (!element || shrinkToFit || !hasSetWidth()) return;
  moveIntoAutoMargins();
}

void CBlockBox::takeAutoMarginsAround(int32_t drawnWidth) {
  if (!element || shrinkToFit || !widthIsAuto(element) || !marginIsAuto(kSideLeft)) return;
  // A max-width centred the box at that width when it began: the picture,
  // drawn no wider, is centred instead.
  moveBy(-marginLeft, 0);
  marginLeft = 0;
  setEdgeSums();
  contentWidth = std::clamp(drawnWidth, 0, contentWidth);
  dirty = 1;
  moveIntoAutoMargins();
}

void CBlockBox::yieldPadding(int32_t perThousand, int32_t content) {
  const int64_t padding = int64_t(paddingLeft) + paddingRight;
  if (padding <= 0) return;
  const int64_t others = int64_t(edgeLeft) + edgeRight - padding;
  const int64_t room = std::max<int64_t>(width - others - std::max(content, 0), 0);
  const int64_t kept = std::min(padding * std::clamp(perThousand, 0, 1000) / 1000, room);
  paddingLeft = int32_t(paddingLeft * kept / padding);
  paddingRight = int32_t(kept) - paddingLeft;
  setEdgeSums();
  contentWidth = withinRoom(width - edgeLeft - edgeRight);
  dirty = 1;
}

bool CBlockBox::marginIsAuto(int side) const {
  return lumeno::equalsIgnoreCase(lumeno::trim(styleOf(element).box.margin[size_t(side)]), u"auto");
}

void CBlockBox::moveIntoAutoMargins() {
  if (!marginIsAuto(kSideLeft)) return;
  const int32_t free = width - (edgeLeft + contentWidth + edgeRight);
  if (free <= 0) return;
  const int32_t left = marginIsAuto(kSideRight) ? free / 2 : free;
  moveBy(left, 0);
  marginLeft += left;
  setEdgeSums();
}

// Side margins, borders and padding that would leave the text column
// narrower than the floor (a standards document's wide margins, nested boxes
// each with a thick border, a sidebar's margin on a narrow page) are scaled
// down together until it is that wide, as reading systems keep a column
// readable whatever a book's CSS asks; top and bottom stay as given.
void CBlockBox::keepColumn(int32_t floor) {
  const int64_t sides = int64_t(edgeLeft) + edgeRight;
  const int64_t room = std::max(0, width - std::clamp(floor, 0, std::max(width, 0)));
  if (sides <= room) return;
  for (int32_t* side : {&marginLeft, &borderLeft, &paddingLeft, &marginRight, &borderRight, &paddingRight})
    *side = int32_t(*side * room / sides);
  setEdgeSums();
}

// Fixed widths, max-widths used as widths and min-widths never take a block
// past the room it was given: nothing is drawn outside the page.
int32_t CBlockBox::withinRoom(int32_t wanted) const {
  return std::clamp(wanted, 0, std::max(width - edgeLeft - edgeRight, 0));
}

void CBlockBox::appendChild(IBox* child) {
  IBox::appendChild(child);
  if (shrinkToFit && child->kind == kBlockBox) static_cast<CBlockBox*>(child)->shrinkToFit = 1;
}

const BoxSize* CBlockBox::getBoxSize() {
  if (dirty) {
    if (shrinkToFit && widthIsAuto(element)) {
      // The widest child decides.  (Only the children count: folding in the
      // previous answer would add the right edges again on every recount.)
      int32_t extent = 0;
      for (IBox* child = firstChild; child; child = child->nextSibling)
        extent = std::max(extent, child->x + child->outerWidth() + edgesOf(*child).marginRight);
      outer.width =
          extent != 0 ? extent - x + paddingRight + borderRight : paddingLeft + paddingRight + borderLeft + borderRight;
    } else {
      outer.width = contentWidth + paddingLeft + paddingRight + borderLeft + borderRight;
    }
    outer.height = 0;
    if (lastChild) {
      outer.height = lastChild->y + lastChild->outerHeight() - firstChild->y;
      if (lastChild->kind == kBlockBox) outer.height += edgesOf(*lastChild).marginBottom;
    }
    // A row is as high as its ending made it: a cell spanning the rows below
    // it reaches past it.
    if (flags & kKeepsHeight) outer.height = role == kTableRow ? contentHeight : std::max(outer.height, contentHeight);
    outer.height += paddingTop + paddingBottom + borderTop + borderBottom;
    dirty = 0;
  }
  // A rule and a bordered block of no set width span the whole width they
  // were given, so their lines and borders reach across the column; one with
  // a width or a max-width keeps its border around its own box, as one
  // wider than its column (a table of long words) does.
  if (!shrinkToFit && ((element && element->name == u"hr") || (flags & kHasBorder)) && !hasSetWidth())
    outer.width = std::max(outer.width, width - marginRight - marginLeft);
  return &outer;
}

bool CBlockBox::hasSetWidth() const {
  if (!element) return false;
  const BoxStyle& box = styleOf(element).box;
  return box.widthPx != kAutoLength || box.maxWidthPx != 0;
}

void CBlockBox::setWidth(int32_t w) {
  width = w;
  if (element) {
    const BoxStyle& box = styleOf(element).box;
    contentWidth = box.widthPx == kAutoLength ? w - edgeRight - edgeLeft : box.widthPx;
    if (contentWidth < 0) contentWidth = w;
    contentWidth = withinRoom(contentWidth);
    contentHeight = box.heightPx == kAutoLength ? height : box.heightPx;
  } else {
    contentWidth = w;
    contentHeight = height;
  }
  outer.width = contentWidth + paddingLeft + paddingRight + borderLeft + borderRight;
  for (IBox* child = firstChild; child; child = child->nextSibling) child->setWidth(contentWidth);
}

std::unique_ptr<CBlockBox> cloneBlockForPage(CBlockBox& block) {
  auto clone =
      std::make_unique<CBlockBox>(POINT{block.x, block.y}, SIZE{block.width, block.height}, nullptr, block.columnFloor);
  clone->cloneFlag = 1;
  clone->source = &block;
  clone->element = block.element;
  clone->floatCode = block.floatCode;
  clone->flags = block.flags;
  clone->outer = *block.getBoxSize();
  clone->borderLeft = block.borderLeft;
  clone->borderTop = block.borderTop;
  clone->borderRight = block.borderRight;
  clone->borderBottom = block.borderBottom;
  return clone;
}

// ---- IBaseLineBox ----

IBaseLineBox::IBaseLineBox(BoxKind boxKind, POINT position, SIZE available, ITavik* font, CPellin* element,
                           const std::u16string& userLineHeight, bool userSizesOnly)
    : IContainerBox(boxKind), metrics(Tavik_getMetrics(font)) {
  x = position.x;
  y = position.y;
  width = available.cx;
  height = available.cy;
  int32_t fontSize = styleOf(element).font.sizePx;
  int32_t lineHeight = styleOf(element).font.lineHeightPx;
  int32_t userHeight = cssLineHeightToPixels(userLineHeight, fontSize);
  // The reader's line spacing is a minimum for the book's (or, with user
  // sizes only, replaces it); it is written back so every later box of the
  // element and the br spacing use the same height.
  if (element && (userSizesOnly || lineHeight < userHeight)) {
    if (lineHeight != userHeight)
      restyle(*element, PixelChange{2, {userHeight}},
              [&](StyleRecord& style) { style.font.lineHeightPx = userHeight; });
    lineHeight = userHeight;
  }
  int32_t diff = lineHeight - fontSize;
  int32_t halfLeadingAbove = 0, halfLeadingBelow = 0;
  if (diff > 0) {
    halfLeadingAbove = (diff + 1) / 2;
    halfLeadingBelow = diff / 2;
  }
  strutAscent = metricsOf(metrics).ascent + halfLeadingAbove;
  strutDescent = metricsOf(metrics).descent + halfLeadingBelow;
}

void IBaseLineBox::appendChild(IBox* child) {
  IBox::appendChild(child);
  int32_t ascent = 0, descent = 0;
  if (child->kind == kInlineBox) {
    auto* inlineChild = static_cast<IBaseLineBox*>(child);
    ascent = inlineChild->largestAscent;
    descent = inlineChild->largestDescent;
  } else if (child->kind == kAnonymousBox) {
    auto* anonymous = static_cast<CAnonymousBox*>(child);
    // Text in a font of no size is no higher than it is wide.
    const bool noSize = anonymous->text() && anonymous->text()->hidden && anonymous->outerHeight() == 0;
    if (anonymous->text() && !noSize) {
      const TavikMetrics& font = fontMetrics(anonymous->font);
      ascent = std::max(font.ascent, strutAscent);
      descent = std::max(font.descent, strutDescent);
    } else if (anonymous->image()) {
      ascent = anonymous->outerHeight();
    } else if (anonymous->inlineBlock()) {  // y is its baseline's height above its bottom, negated
      ascent = -anonymous->y;
      descent = anonymous->outerHeight() + anonymous->y;
    }
    IBox* line = this;
    while (line && line->kind != kLineBox) line = line->parent;
    if (line) static_cast<CLineBox*>(line)->lastAnonymous = anonymous;
  }
  largestAscent = std::max(largestAscent, ascent);
  largestDescent = std::max(largestDescent, descent);
  // The line and every inline box between must be as tall as their tallest
  // content; an ancestor that already is stops the climb.
  for (IBox* above = parent; above && above->kind != kBlockBox; above = above->parent) {
    auto* box = static_cast<IBaseLineBox*>(above);
    if (box->largestAscent >= ascent && box->largestDescent >= descent) break;
    box->largestAscent = std::max(box->largestAscent, ascent);
    box->largestDescent = std::max(box->largestDescent, descent);
  }
}

int32_t IBaseLineBox::getRemainingWidth() {
  if (!lastChild) return contentWidth;
  return contentWidth + x - lastChild->outerWidth() - lastChild->x;
}

void IBaseLineBox::setWidth(int32_t w) { fitContent(w, 0); }

void IBaseLineBox::fitContent(int32_t w, int32_t sides) {
  width = w;
  contentWidth = w - sides;
  for (IBox* child = firstChild; child; child = child->nextSibling) child->setWidth(contentWidth);
}

int32_t IBaseLineBox::getObjectCount() const {
  int32_t count = 0;
  for (const IBox* child = firstChild; child; child = child->nextSibling) count += objectCountOf(child);
  return count;
}

bool IBaseLineBox::coversPoint(POINT point) const { return point.x >= x && point.x < x + outer.width; }

template <typename Query>
auto IBaseLineBox::firstAnswer(POINT point, Query query) const -> decltype(query(static_cast<const IBox*>(nullptr))) {
  if (!coversPoint(point)) return {};
  for (const IBox* child = firstChild; child; child = child->nextSibling) {
    if (auto answer = query(child)) return answer;
  }
  return {};
}

bool IBaseLineBox::getObjectTypeAt(POINT point, int32_t& type) const {
  return firstAnswer(point, [&](const IBox* child) { return child->getObjectTypeAt(point, type); });
}

bool IBaseLineBox::isLinkAt(POINT point) const {
  return firstAnswer(point, [&](const IBox* child) { return child->isLinkAt(point); });
}

const std::u16string* IBaseLineBox::getHrefAt(POINT point) const {
  return firstAnswer(point, [&](const IBox* child) { return child->getHrefAt(point); });
}

const std::u16string* IBaseLineBox::getImageAt(POINT point) const {
  return firstAnswer(point, [&](const IBox* child) { return child->getImageAt(point); });
}

// ---- CLineBox ----

CLineBox::CLineBox(POINT position, SIZE available, ITavik* font, CPellin* blockElement,
                   const std::u16string& userLineHeight, bool userSizesOnly)
    : IBaseLineBox(kLineBox, position, available, font, blockElement, userLineHeight, userSizesOnly) {
  contentWidth = width;
  contentHeight = height;
}

const BoxSize* CLineBox::getBoxSize() {
  if (dirty) {
    if (!naturalEnd)
      outer.width = contentWidth;
    else if (lastChild)
      outer.width = lastChild->x + lastChild->outerWidth() - x;
    outer.height = largestAscent + largestDescent;
    dirty = 0;
  }
  return &outer;
}

bool CLineBox::coversPoint(POINT point) const {
  return point.x >= x && point.x < x + outer.width && point.y >= y && point.y < y + outer.height;
}

// With `anyX`, a point beside the line's content (left of its first box or
// right of its last) still answers with that box and moves the point onto
// it, so a point in the margin finds the nearest object of its line.
IBox* CLineBox::getObjectInfoAt(int32_t& counter, POINT& point, BoxObjectInfo& info, bool anyX) {
  getBoxSize();
  bool insideY = point.y >= y && point.y < y + outer.height;
  if (!coversPoint(point) && !(anyX && insideY)) {
    counter += getObjectCount();
    return nullptr;
  }
  auto placed = [&](IBox* answer) {
    if (answer) {
      info.rect.top += y + largestAscent;
      info.rect.bottom += y + largestAscent;
    }
    return answer;
  };
  bool before = firstChild && firstChild->x > point.x;
  for (IBox* child = firstChild; child; child = child->nextSibling) {
    int32_t start = counter;
    if (IBox* answer = child->getObjectInfoAt(counter, point, info, false)) return placed(answer);
    counter = start;
    if (anyX) {
      if (before) {
        IBox* answer = firstChild->getObjectInfoAt(counter, point, info, true);
        point.x = firstChild->x;
        return placed(answer);
      }
      if (child == lastChild) {
        if (IBox* answer = child->getObjectInfoAt(counter, point, info, true)) {
          point.x = child->x + child->outerWidth() - 1;
          return placed(answer);
        }
      }
    }
    counter = start + objectCountOf(child);
  }
  return nullptr;
}

// ---- CInlineBox ----

CInlineBox::CInlineBox(POINT position, SIZE available, ITavik* font, CPellin* inlineElement,
                       const std::u16string& userLineHeight, bool userSizesOnly, const CLineBox& line)
    : IBaseLineBox(kInlineBox, POINT{position.x, 0}, available, font, inlineElement, userLineHeight, userSizesOnly),
      element(inlineElement) {
  resolveEdges(*element, *this);
  const StyleRecord& style = styleOf(element);
  x += marginLeft;
  contentWidth = width - edgeRight - edgeLeft;
  contentHeight = height;
  alignVertically(line);
  flags = borderAndBackgroundFlags(*this, style);
}

// Integer divisions round as the layout always has (the "middle" offset uses
// a + d rounded down to even): a pixel more here could move a line onto the
// next page and shift every later page's first object.
void CInlineBox::alignVertically(const CLineBox& line) {
  const TavikMetrics& own = metricsOf(metrics);
  const TavikMetrics& lineFont = metricsOf(line.metrics);
  const int32_t a = own.ascent, d = own.descent, pa = lineFont.ascent, pd = lineFont.descent;
  // The struts are still the font's plus the half-leadings.
  const int32_t ht = strutAscent - a, hb = strutDescent - d;
  const int32_t bt = borderTop, pt = paddingTop;
  const StyleRecord& style = styleOf(element);
  const std::u16string& value = style.box.verticalAlign;
  using lumeno::equalsIgnoreCase;
  if (value.empty()) {
    y = -a;
    return;
  }
  if (equalsIgnoreCase(value, u"super")) {
    y = -(2 * (pa / 3) + (pa % 3 != 0 ? 1 : 0)) - a - bt - pt;
  } else if (equalsIgnoreCase(value, u"sub")) {
    y = pd - (pa + pd != 0 ? style.font.sizePx / (pa + pd) : 0) - a - bt - pt;
  } else if (equalsIgnoreCase(value, u"top")) {
    y = ht - line.largestAscent - bt - pt;
  } else if (equalsIgnoreCase(value, u"text-top")) {
    y = ht - pa - bt - pt;
  } else if (equalsIgnoreCase(value, u"middle")) {
    y = ((pa + pd) / 2) - 2 * ((a + d) / 2) - bt - pt;
  } else if (equalsIgnoreCase(value, u"bottom")) {
    y = line.largestDescent - a - (d + hb) - bt - pt;
  } else if (equalsIgnoreCase(value, u"text-bottom")) {
    y = pd - d - hb - bt - pt - a;
  } else if (value.find(u"px") != std::u16string::npos || value.find(u'%') != std::u16string::npos) {
    y = -(a + bt + pt + cssLengthOrPercentToPixels(value, style.font.lineHeightPx, style.font.sizePx));
  } else {
    y = -(a + bt + pt);
  }
  int32_t shift = std::abs(y) - a - bt - pt;
  strutAscent += shift;
  strutDescent -= shift;
}

const BoxSize* CInlineBox::getBoxSize() {
  if (dirty) {
    outer.width = lastChild ? lastChild->x + lastChild->outerWidth() - x : paddingLeft + borderLeft;
    outer.width += paddingRight + borderRight;
    outer.height = largestAscent + largestDescent + paddingTop + paddingBottom + borderTop + borderBottom;
    dirty = 0;
  }
  return &outer;
}

// Its y is its line's baseline's, so only what stands on it takes `dy`.
void CInlineBox::moveBy(int32_t dx, int32_t dy) {
  x += dx;
  for (IBox* child = firstChild; child; child = child->nextSibling) child->moveBy(dx, dy);
  if (parent) parent->dirty = 1;
}

void CInlineBox::markContinuing() {
  marginRight = borderRight = paddingRight = edgeRight = 0;
  if (splitState == 0) splitState = 1;
  if (splitState == 2) splitState = 3;
}

void CInlineBox::markContinued() {
  x -= marginLeft;
  marginLeft = borderLeft = paddingLeft = edgeLeft = 0;
  if (splitState == 0) splitState = 2;
  if (splitState == 1) splitState = 3;
}

IBox* CInlineBox::getObjectInfoAt(int32_t& counter, POINT& point, BoxObjectInfo& info, bool anyX) {
  if (!anyX && !(point.x >= x && point.x < x + outerWidth())) return nullptr;
  int32_t start = counter;
  for (IBox* child = firstChild; child; child = child->nextSibling) {
    int32_t before = counter;
    if (IBox* answer = child->getObjectInfoAt(counter, point, info, anyX)) return answer;
    counter = before + objectCountOf(child);
  }
  counter = start;
  return nullptr;
}

// ---- CAnonymousBox ----

CAnonymousBox::CAnonymousBox(POINT position, std::u16string text, bool skipLeadingSpaces)
    : IBox(kAnonymousBox), holds(std::in_place_type<CMarothText>, std::move(text), skipLeadingSpaces) {
  x = position.x;
  y = position.y;
}

CAnonymousBox::CAnonymousBox(POINT position, std::unique_ptr<CMarothImage> image)
    : IBox(kAnonymousBox), holds(std::move(image)) {
  x = position.x;
  y = position.y;
}

CAnonymousBox::CAnonymousBox(POINT position, CBlockBox& inlineBlock) : IBox(kAnonymousBox), holds(&inlineBlock) {
  x = position.x;
  y = position.y;
}

CMarothImage* CAnonymousBox::image() const {
  const auto* image = std::get_if<std::unique_ptr<CMarothImage>>(&holds);
  return image ? image->get() : nullptr;
}

CBlockBox* CAnonymousBox::inlineBlock() const {
  const auto* block = std::get_if<CBlockBox*>(&holds);
  return block ? *block : nullptr;
}

void CAnonymousBox::moveBy(int32_t dx, int32_t dy) {
  x += dx;
  if (CBlockBox* block = inlineBlock()) block->moveBy(dx, dy);
  if (parent) parent->dirty = 1;
}

int32_t CAnonymousBox::objectType() const {
  if (image()) return link.empty() ? kObjectImage : kObjectLinkedImage;
  if (link.empty()) return kObjectText;
  return isExternalLink(link) ? kObjectExternalLinkText : kObjectLinkText;
}

bool CAnonymousBox::getObjectTypeAt(POINT point, int32_t& type) const {
  if (!coversX(point.x)) return false;
  type = objectType();
  return true;
}

bool CAnonymousBox::isLinkAt(POINT point) const { return coversX(point.x) && !link.empty(); }

const std::u16string* CAnonymousBox::getHrefAt(POINT point) const {
  return coversX(point.x) && !link.empty() ? &link.str() : nullptr;
}

const std::u16string* CAnonymousBox::getImageAt(POINT point) const {
  // A missing picture's stand-in has no picture to show.
  if (!coversX(point.x) || !image()) return nullptr;
  const RareElementFields& picture = image()->element->rare();
  return picture.imageSize ? &picture.src.str() : nullptr;
}

IBox* CAnonymousBox::getObjectInfoAt(int32_t& counter, POINT& point, BoxObjectInfo& info, bool anyX) {
  if (!anyX && !coversX(point.x)) return nullptr;
  if (text() && text()->generated) return nullptr;  // no object to answer with
  info.type = objectType();
  if (info.type == kObjectLinkText || info.type == kObjectExternalLinkText)
    info.text = &link.str();
  else if (image())
    info.text = &image()->element->rare().src.str();
  info.first = counter;
  info.end = counter + objectCount;
  info.rect = RECT{x, y, x + outer.width, y + outer.height};
  return this;
}

// ---- line operations ----

// The last children are shifted by recursion, not moved: the open inline
// box at the end of the chain keeps receiving content, and it must narrow
// with the line so the next run is fitted to the room really left.
void shiftLine(IBaseLineBox& line, int32_t dx, int32_t dw) {
  line.width -= dw;
  line.contentWidth -= dw;
  line.x += dx;
  line.dirty = 1;
  for (IBox* child = line.firstChild; child && child != line.lastChild; child = child->nextSibling)
    child->moveBy(dx, 0);
  if (!line.lastChild) return;
  if (line.lastChild->kind == kInlineBox)
    shiftLine(*static_cast<IBaseLineBox*>(line.lastChild), dx, dw);
  else
    line.lastChild->moveBy(dx, 0);
}

// A wrap leaves the space before the break at the end of the last run; it
// is kept in the text (an object) but not drawn, and its width is taken off
// the run, so the line's right edge, and with it right alignment and
// justification, is the last visible character's.
void trimLineEnd(CLineBox& line) {
  CAnonymousBox* last = line.lastAnonymous;
  if (!last || !last->text() || !last->text()->trimTrailingSpaces()) return;
  int32_t space = Tavik_getWhiteSpaceWidth(last->font);
  last->outer.width -= space;
  if (last->parent) last->parent->dirty = 1;
  // Whatever followed the run in the line is cut loose (it stays in the box list).
  for (IBox* box = last; box->parent; box = box->parent) {
    if (box->parent->lastChild != box) {
      box->parent->lastChild = box;
      box->nextSibling = nullptr;
    }
    box->parent->dirty = 1;
    if (box->parent == &line) break;
  }
}

}  // namespace Qorin
