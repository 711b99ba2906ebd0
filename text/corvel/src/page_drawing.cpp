// Page drawing: blocks, borders, backgrounds, list markers, lines, text with
// its decoration and images, in page order, offset into the host's area.
#include "page_drawing.h"

#include <algorithm>

#include "corvel/css_color.h"
#include "corvel/pellin.h"
#include "corvel/style_record.h"
#include "corvel/text_values.h"
#include "line_alignment.h"
#include "linear_gradient.h"
#include "list_markers.h"
#include "platform/device_context.h"
#include "platform/text.h"

namespace Qorin {

namespace {

bool named(const CPellin* element, std::u16string_view name) {
  return element && lumeno::equalsIgnoreCase(element->name, name);
}

RECT inset(RECT rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return RECT{rect.left + left, rect.top + top, rect.right - right, rect.bottom - bottom};
}

}  // namespace

namespace {

// A block without such a line (an empty paragraph) is passed over for the next.
CLineBox* firstLineWhere(CBlockBox& block, bool (*accepts)(const CLineBox&)) {
  for (IBox* child = block.firstChild; child; child = child->nextSibling) {
    if (child->kind == kLineBox && accepts(static_cast<CLineBox&>(*child))) return static_cast<CLineBox*>(child);
    if (child->kind == kBlockBox)
      if (CLineBox* line = firstLineWhere(static_cast<CBlockBox&>(*child), accepts)) return line;
  }
  return nullptr;
}

}  // namespace

CLineBox* firstLineOf(CBlockBox& block) {
  return firstLineWhere(block, [](const CLineBox&) { return true; });
}

CLineBox* markerLineOf(CBlockBox& item) {
  return firstLineWhere(item, [](const CLineBox& line) { return line.lastAnonymous != nullptr; });
}

RECT drawnBoxRect(const CAnonymousBox& box, int32_t baseline) {
  const int32_t left = box.x;
  int32_t top = baseline + box.y;
  return RECT{left, top, left + box.outer.width, top + box.outer.height};
}

const CLineBox* lineOf(const IBox& box) {
  const IBox* line = box.parent;
  while (line && line->kind != kLineBox) line = line->parent;
  return static_cast<const CLineBox*>(line);
}

CMarothRender::CMarothRender(EpubRender& render, LoadedDocument& loaded, int32_t page, HDC dc, const RECT& area)
    : render_(render),
      loaded_(loaded),
      layout_(*loaded.layout),
      page_(*layout_.pages[size_t(page)]),
      top_(page_.top),
      dc_(dc),
      area_(area) {}

CMarothRender::~CMarothRender() = default;

RECT CMarothRender::offset(RECT rect) const {
  return RECT{rect.left + area_.left, rect.top + area_.top, rect.right + area_.left, rect.bottom + area_.top};
}

COLORREF CMarothRender::textColor(const CPellin* element) const {
  return render_.drawOnlyThisColor ? render_.drawOnlyColor : styleOf(element).font.colorValue;
}

void CMarothRender::drawPage() {
  for (const std::unique_ptr<CBlockBox>& clone : page_.clones) drawBlock(*clone);
  for (const DrawnStrip& strip : layout_.drawnStrips(page_.pageIndex)) {
    top_ = strip.top;
    bottom_ = strip.bottom;
    for (int32_t i = strip.firstBox; i < strip.endBox; ++i) {
      IBox& box = *layout_.boxes[size_t(i)];
      if (box.kind == kBlockBox)
        drawBlock(static_cast<CBlockBox&>(box));
      else if (box.kind == kLineBox)
        drawLine(static_cast<CLineBox&>(box));
    }
  }
}

void CMarothRender::drawLine(CLineBox& line) {
  alignAndDraw(line);
  if (!line.lastAnonymous) return;  // no marker goes on a line without text or an image
  // An item whose first line was pushed to this page gets its marker here.
  auto* item = line.parent && line.parent->kind == kBlockBox ? static_cast<CBlockBox*>(line.parent) : nullptr;
  auto holdsMarkerLine = [&](CBlockBox& block) {
    auto [known, added] = markerLines_.try_emplace(&block, nullptr);
    if (added) known->second = markerLineOf(block);
    return known->second == &line;
  };
  while (item && holdsMarkerLine(*item) && !named(item->getNode(), u"li"))
    item = item->parent && item->parent->kind == kBlockBox ? static_cast<CBlockBox*>(item->parent) : nullptr;
  if (item && holdsMarkerLine(*item) && pageOfBox(item) == Before) drawListMarker(*item);
}

// ---- blocks ----

void CMarothRender::drawBlock(CBlockBox& block) {
  // A clone takes its block's final size: the block may have grown on later
  // pages, below children whose cached sizes it still holds.
  if (block.cloneFlag == 1 && block.source) {
    for (IBox* grown = block.source; grown && grown->kind == kBlockBox; grown = grown->lastChild) grown->dirty = 1;
    block.outer = *block.source->getBoxSize();
    block.marginLeft = block.source->marginLeft;
    block.marginTop = block.source->marginTop;
    block.marginRight = block.source->marginRight;
    block.marginBottom = block.source->marginBottom;
    block.cloneFlag = 2;
  }
  penX_ = block.x;
  penY_ = block.y - top_;
  // A box starts on the page of its first line: on the page before, whose
  // bottom edge it merely touched, it would be an empty sliver, and on its
  // first line's page its top edge is drawn at the page's top.
  const CLineBox* firstLine = firstLineOf(block.source ? *block.source : block);
  const Where start = firstLine ? pageOfBox(firstLine) : Here;
  if (start == Elsewhere) return;
  const CPellin* element = block.getNode();
  // The fill begins below a top edge drawn at the page's top.
  int32_t fillTop = area_.top;
  if (block.flags & kHasBorder) {
    RECT rect = offset(RECT{penX_, penY_, penX_ + block.outerWidth(), penY_ + block.outerHeight()});
    if (start == Here && rect.top < area_.top) {
      rect.top = area_.top;
      fillTop += block.borderTop;
    }
    const int32_t widths[4] = {block.borderTop, block.borderRight, block.borderBottom, block.borderLeft};
    drawBorders(element, rect, widths);
  }
  if (block.flags & kHasBackground) drawBackground(block, element, fillTop);
  if (named(element, u"li") && pageOfBox(markerLineOf(block)) == Here) drawListMarker(block);
}

// Where a box lies against the page being drawn.
CMarothRender::Where CMarothRender::pageOfBox(const IBox* box) const {
  if (!box) return Elsewhere;
  int32_t index = box->getIndex();
  // The lines and blocks of a tall row lie on the page whose strip holds their top.
  if (index >= page_.rowFirstBox && index < page_.rowEndBox)
    return box->y < top_ ? Before : box->y < bottom_ ? Here : Elsewhere;
  if (index < page_.firstBox) return Before;
  return index < layout_.pageEndBox(page_.pageIndex) ? Here : Elsewhere;
}

void CMarothRender::drawBorders(const CPellin* element, const RECT& rect, const int32_t widths[4]) {
  if (!dc_) return;
  const int32_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
  const BoxStyle& style = styleOf(element).box;
  // Sides in drawing order: top, right, bottom, left.
  const BoxSide sides[4] = {kSideTop, kSideRight, kSideBottom, kSideLeft};
  const int32_t rightWidth = style.border[kSideRight].width;
  const int32_t bottomWidth = style.border[kSideBottom].width;
  const int32_t clippedTop = std::max<int32_t>(top, area_.top);
  const int32_t clippedBottom = std::min<int32_t>(bottom, area_.bottom);
  const lumeno::Pen previous = dc_->pen();
  // A pen is centred on its line: a side wider than one pixel is drawn as
  // the band [from, to) x [bandStart, bandStart + width), wholly inside the
  // box, so a thick border at the page's edge stays on the page.
  auto band = [this](bool horizontal, int32_t from, int32_t to, int32_t bandStart, int32_t width) {
    const int32_t half = width / 2;
    const int32_t along0 = from + half, along1 = std::max(along0, to - (width - half));
    const int32_t across = bandStart + half;
    dc_->moveTo(horizontal ? along0 : across, horizontal ? across : along0);
    dc_->lineTo(horizontal ? along1 : across, horizontal ? across : along1);
  };
  for (int i = 0; i < 4; ++i) {
    const BorderSide& side = style.border[sides[i]];
    const int32_t width = widths[i];
    if (width == 0 || side.color == kNoColor || side.style == -1) continue;
    dc_->selectPen(lumeno::Pen{side.style, width, side.color});
    switch (sides[i]) {
      case kSideTop:
        if (top < area_.top) break;
        if (width > 1) {
          band(true, left, right, top, width);
          break;
        }
        dc_->moveTo(left, top);
        dc_->lineTo(right - rightWidth, top);
        break;
      case kSideRight:
        if (width > 1) {
          band(false, clippedTop, clippedBottom, right - width, width);
          break;
        }
        dc_->moveTo(right - rightWidth, clippedTop);
        dc_->lineTo(right - rightWidth, clippedBottom - bottomWidth);
        break;
      case kSideBottom:
        if (area_.bottom < bottom) break;
        if (width > 1) {
          band(true, left, right, bottom - width, width);
          break;
        }
        dc_->moveTo(left, bottom - bottomWidth);
        dc_->lineTo(right - rightWidth, bottom - bottomWidth);
        break;
      case kSideLeft:
        if (width > 1) {
          band(false, clippedTop, clippedBottom, left, width);
          break;
        }
        dc_->moveTo(left, clippedTop);
        dc_->lineTo(left, clippedBottom - bottomWidth);
        break;
    }
  }
  dc_->selectPen(previous);
}

void CMarothRender::drawBackground(IBox& box, const CPellin* element, int32_t fillTop) {
  const BackgroundStyle& background = styleOf(element).background;
  const COLORREF color = background.color;
  if (!dc_ || (color == kNoColor && background.imageText.empty())) return;
  RECT rect = named(element, u"body")
                  ? RECT{area_.left, area_.top, area_.left + layout_.pageWidth, area_.top + layout_.pageHeight}
                  : offset(RECT{penX_, penY_, penX_ + box.outerWidth(), penY_ + box.outerHeight()});
  const BoxEdgeWidths& edges = edgesOf(box);
  rect = inset(rect, edges.borderLeft, edges.borderTop, edges.borderRight, edges.borderBottom);
  const RECT whole = rect;
  // A block running across a page break shows its background from the
  // area's top (or below a top edge drawn there), and no further than its
  // bottom.
  rect.top = std::max(rect.top, fillTop);
  rect.bottom = std::min<int32_t>(rect.bottom, area_.bottom);
  if (color != kNoColor) dc_->fillRect(rect, color);
  if (background.imageText.empty()) return;
  // Gradient tiles start at the box's own corner, also on a page after the
  // one it began on; the first layer is painted last, on top.
  const std::vector<LinearGradient> layers = parseLinearGradients(background.imageText, textColor(element));
  const SIZE size{whole.right - whole.left, whole.bottom - whole.top};
  for (size_t i = layers.size(); i-- > 0;)
    paintLinearGradient(dc_, whole, rect, layers[i], backgroundTileSize(background.sizeText, i, size),
                        background.repeatText);
}

void CMarothRender::drawListMarker(CBlockBox& item) {
  const StyleRecord& style = styleOf(item.getNode());
  if (item.listCounter == kNoListCounter || style.list.markerCode == -1) return;
  auto* list = item.parent && item.parent->kind == kBlockBox ? static_cast<CBlockBox*>(item.parent) : nullptr;
  if (!list) return;
  std::u16string text = listMarkerText(style.list.markerCode, item.listCounter, list->listCounter);
  CLineBox* line = markerLineOf(item);
  if (!line) return;
  auto& firstLine = *line;
  // Items often open with a link or an emphasis: the first text or image
  // inside inline boxes counts too.
  CAnonymousBox* first = nullptr;
  for (IBox* child = firstLine.firstChild; child && !first;) {
    if (child->kind == kAnonymousBox) {
      first = static_cast<CAnonymousBox*>(child);
    } else if (child->kind == kInlineBox && child->firstChild) {
      child = child->firstChild;
      continue;
    }
    while (child && !child->nextSibling && child->parent != &firstLine) child = child->parent;
    if (child) child = child->nextSibling;
  }
  if (!first || !dc_) return;
  int32_t y = firstLine.y + firstLine.largestAscent - top_ + first->y;
  // The marker ends a space's width before the item's text, as browsers
  // draw it; layout left it that much room on the page.
  int32_t space = 0;
  Tavik_getAdvance(first->font, u" ", 1, &space, 1);
  const int32_t right = item.x + item.borderLeft + item.paddingLeft - space;
  const int32_t left = std::min(layout_.rootBlock().x, right);
  RECT rect = offset(RECT{left, y, right, y + first->outerHeight()});
  dc_->setTextColor(textColor(item.getNode()));
  Tavik_draw(first->font, text.c_str(), int32_t(text.size()), dc_, &rect, DT_RIGHT);
}

// ---- lines ----

void CMarothRender::alignAndDraw(CLineBox& line) {
  int32_t wanted = render_.forceAlignment ? render_.forcedAlignment
                                          : styledAlignment(styleOf(line.getNode()).text, line.alignedAsLast());
  if (line.appliedAlignment != wanted) line.aligned = 0;
  if (!line.aligned) {
    alignLine(line, wanted);
    line.aligned = 1;
  }
  penX_ = line.x;
  penY_ = line.y - top_ + line.largestAscent;
  drawChildren(line, penY_);
}

void CMarothRender::drawChildren(IBox& parent, int32_t baseline) {
  for (IBox* child = parent.firstChild; child; child = child->nextSibling) {
    if (child->kind == kInlineBox) {
      drawInline(static_cast<CInlineBox&>(*child), baseline);
    } else if (child->kind == kAnonymousBox) {
      auto& box = static_cast<CAnonymousBox&>(*child);
      if (box.text())
        drawText(box, baseline);
      else if (box.image())
        drawImage(box, baseline);
    }
  }
}

void CMarothRender::drawInline(CInlineBox& box, int32_t baseline) {
  // x is already the left border's edge: the layout moved the pen past the
  // border and padding before the text.
  penX_ = box.x;
  penY_ = baseline + box.y - box.paddingTop - box.borderTop;
  const CPellin* element = box.getNode();
  if (box.flags & kHasBorder) {
    int32_t height = box.metrics ? box.metrics->ascent + box.metrics->descent + 1 : box.outerHeight();
    RECT rect = offset(RECT{penX_, penY_, penX_ + box.outerWidth(), penY_ + height});
    const int32_t widths[4] = {box.borderTop, box.borderRight, box.borderBottom, box.borderLeft};
    drawBorders(element, rect, widths);
  }
  if (box.flags & kHasBackground) drawBackground(box, element, area_.top);
  drawChildren(box, baseline);
}

void CMarothRender::drawText(CAnonymousBox& box, int32_t baseline) {
  if (!dc_ || box.text()->hidden) return;
  RECT rect = offset(drawnBoxRect(box, baseline));
  const CPellin* element = box.getNode();
  const FontStyle& font = styleOf(element).font;
  if (font.decorationCode >= 1 && font.decorationCode <= 3) {
    int32_t y = font.decorationCode == 1   ? rect.top + (rect.bottom - rect.top) * 3 / 5
                : font.decorationCode == 2 ? rect.bottom
                                           : rect.top;
    lumeno::Pen previous = dc_->selectPen(lumeno::Pen{PS_SOLID, 1, font.colorValue});
    dc_->moveTo(rect.left, y);
    dc_->lineTo(rect.right, y);
    dc_->selectPen(previous);
  }
  dc_->setTextColor(textColor(element));
  std::u16string visible = box.text()->visibleText();
  if (box.justifyExtra > 0) {
    std::vector<int32_t> advances = drawnAdvances(box);
    if (advances.size() == visible.size()) {
      Tavik_drawWithAdvance(box.font, visible.c_str(), int32_t(visible.size()), dc_, &rect, advances.data());
      return;
    }
  }
  Tavik_draw(box.font, visible.c_str(), int32_t(visible.size()), dc_, &rect, DT_LEFT);
}

namespace {

// A drawing keeps its shape in a box of another shape unless it asks to be
// stretched: whole, as large as the box allows, where its alignment puts it.
RECT fittedDrawing(const RECT& box, const CPellin& element) {
  const DrawingFit& fit = element.rare().fit;
  const SIZE shape = *element.rare().imageSize;
  const int64_t width = box.right - box.left, height = box.bottom - box.top;
  if (!fit.drawing || fit.stretch || shape.cx <= 0 || shape.cy <= 0 || width <= 0 || height <= 0) return box;
  int64_t drawnWidth = width, drawnHeight = height;
  if (width * shape.cy > height * shape.cx)
    drawnWidth = height * shape.cx / shape.cy;
  else
    drawnHeight = width * shape.cy / shape.cx;
  const int32_t left = box.left + int32_t((width - drawnWidth) * fit.alignX / 2);
  const int32_t top = box.top + int32_t((height - drawnHeight) * fit.alignY / 2);
  return RECT{left, top, left + int32_t(drawnWidth), top + int32_t(drawnHeight)};
}

}  // namespace

void CMarothRender::drawImage(CAnonymousBox& box, int32_t baseline) {
  const CMarothImage& image = *box.image();
  RECT rect = offset(RECT{box.x, box.y + baseline, box.x + box.outerWidth(), box.y + baseline + box.outerHeight()});
  rect = inset(rect, image.marginLeft, image.marginTop, image.marginRight, image.marginBottom);
  const int32_t widths[4] = {image.borderTop, image.borderRight, image.borderBottom, image.borderLeft};
  drawBorders(image.element, rect, widths);
  rect = inset(rect, image.borderLeft, image.borderTop, image.borderRight, image.borderBottom);
  COLORREF background = styleOf(image.element).background.color;
  if (dc_ && background != kNoColor) dc_->fillRect(rect, background);
  rect = inset(rect, image.paddingLeft, image.paddingTop, image.paddingRight, image.paddingBottom);
  const RareElementFields& picture = image.element->rare();
  if (picture.imageSize) rect = fittedDrawing(rect, *image.element);
  const bool drawn = picture.imageSize && render_.drawImage(loaded_.document->folder, picture.src, dc_, rect);
  if (!drawn) drawPlaceholder(rect);
}

// Where a picture cannot be shown, a thin grey frame tells the reader that
// something stands there.
void CMarothRender::drawPlaceholder(const RECT& rect) {
  if (!dc_ || rect.right - rect.left < 2 || rect.bottom - rect.top < 2) return;
  constexpr COLORREF kFrame = RGB(160, 160, 160);
  dc_->fillRect(RECT{rect.left, rect.top, rect.right, rect.top + 1}, kFrame);
  dc_->fillRect(RECT{rect.left, rect.bottom - 1, rect.right, rect.bottom}, kFrame);
  dc_->fillRect(RECT{rect.left, rect.top, rect.left + 1, rect.bottom}, kFrame);
  dc_->fillRect(RECT{rect.right - 1, rect.top, rect.right, rect.bottom}, kFrame);
}

// ---- highlights ----

void CMarothRender::paintFill(const RECT& rect, COLORREF color, int32_t alpha) {
  if (!dc_ || rect.right <= rect.left || rect.bottom <= rect.top) return;
  if (alpha == 0) {
    dc_->fillRect(rect, color);
    return;
  }
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  fillBitmap_ = lumeno::Bitmap::create(width, height);
  if (!fillBitmap_) return;
  fillBitmap_->fill(lumeno::pixelOf(color));
  BLENDFUNCTION blend;
  blend.SourceConstantAlpha = uint8_t(alpha & 0xFF);
  dc_->alphaBlend(rect, *fillBitmap_, RECT{0, 0, width, height}, blend);
}

void CMarothRender::paintUnderline(const RECT& rect, COLORREF color) {
  if (!dc_) return;
  lumeno::Pen previous = dc_->selectPen(lumeno::Pen{PS_SOLID, 3, color});
  dc_->moveTo(rect.left, rect.bottom);
  dc_->lineTo(rect.right, rect.bottom);
  dc_->selectPen(previous);
}

void CMarothRender::drawRange(const ScrapRecord& range, EpubScrapDrawCallback callback, void* userData) {
  if (range.first >= range.end) return;
  bool started = false, ended = false;
  const CLineBox* lastLine = nullptr;
  int32_t lastRight = 0;
  // The strips in the order they are drawn: a tall row's cells each show
  // their own piece of the range.
  for (const DrawnStrip& strip : layout_.drawnStrips(page_.pageIndex)) {
    if (ended) break;
    walkObjectBoxes(layout_, strip.firstBox, strip.endBox, strip.firstObject,
                    [&](const CAnonymousBox& box, int32_t boxStart) {
                      const int32_t boxEnd = boxStart + box.objectCount;
                      if (range.first >= boxEnd) return true;
                      if (boxStart >= range.end) return false;
                      const CLineBox* line = lineOf(box);
                      const int32_t baseline = line ? line->y - strip.top + line->largestAscent : 0;
                      RECT rect = offset(drawnBoxRect(box, baseline));
                      if (const CMarothText* text = box.text()) {
                        std::vector<int32_t> advances = drawnAdvances(box);
                        int32_t lastLetterEnd = rect.left;
                        for (size_t k = 0; k < advances.size(); ++k) {
                          int32_t q = boxStart + text->leadingSpaces + int32_t(k);
                          if (q < range.first) rect.left += advances[k];
                          if (q >= range.end) rect.right -= advances[k];
                          if (q < range.end) lastLetterEnd += advances[k];
                        }
                        // A range ending in this box ends at its last letter:
                        // a line of `pre` that a line feed ends is a box as
                        // wide as its block.
                        if (range.end <= boxEnd && !advances.empty()) rect.right = std::min(rect.right, lastLetterEnd);
                      }
                      auto paint = [&](const RECT& part) {
                        if (range.kind == EPUB_SCRAP_UNDERLINE)
                          paintUnderline(part, range.color);
                        else
                          paintFill(part, range.color, range.alpha);
                      };
                      // A gap drawn between two boxes of the range on one line
                      // (a dropped line break, which is no object) is inside
                      // the range as the reader sees it.
                      if (line && line == lastLine && rect.left > lastRight)
                        paint(RECT{lastRight, rect.top, rect.left, rect.bottom});
                      paint(rect);
                      lastLine = line;
                      lastRight = rect.right;
                      if (range.end <= boxEnd) {
                        if (callback) callback(userData, EPUB_SCRAP_PART_ENDS, &rect, range.first, range.end);
                        ended = true;
                        return false;
                      }
                      if (!started) {
                        if (callback) callback(userData, EPUB_SCRAP_PART_GOES_ON, &rect, range.first, range.end);
                        started = true;
                      }
                      return true;
                    });
  }
}

}  // namespace Qorin
