// Inline blocks: a box of its own size standing on the line as one piece,
// as a picture does, wrapping to the next line as a word does.  Its
// content is laid out whole in a context of its own, as a float's is; a
// box with no drawing of its own holds its place on the line, so the line
// is as high as the box, and alignment and justification move the box
// with it.  Its boxes follow the line's in the box list, so they are drawn
// on the line's page and its text keeps the objects a block would count.
#include <algorithm>

#include "content_widths.h"
#include "corvel/pellin.h"
#include "corvel/style_record.h"
#include "layout_walk.h"
#include "table_layout.h"

namespace Qorin {

namespace {

// Its width on the line, guessed before its content is laid out: the width
// it sets, or its content's widest line within the block's.
int32_t expectedWidth(LayoutContext& context, const CPellin& element, const ContentWidths& content) {
  const int32_t set = styleOf(&element).box.widthPx;
  const int32_t room = context.block->contentWidth;
  if (set != kAutoLength) return std::min(set + horizontalEdgesOf(element), room);
  return std::min(content.most, room);
}

// A box guessed taller than half a page is laid out as a block, as before:
// its content is then cut into pages, where one piece on a line could not be.
bool fitsOnLine(LayoutContext& context, const CPellin& element, const ContentWidths& content, int32_t width) {
  const StyleRecord& style = styleOf(&element);
  const int32_t room = context.state->pageHeight() / 2;
  if (style.box.heightPx != kAutoLength) return style.box.heightPx <= room;
  const int32_t lineHeight = std::max(style.font.lineHeightPx, style.font.sizePx);
  const int64_t lines = content.lines + content.total / std::max(width, 1);
  return lines * lineHeight <= room;
}

// How far below its baseline the box reaches: its baseline is its last
// line's, or its bottom margin edge when it holds no line.
int32_t depthBelowBaseline(CBlockBox& box, int32_t height) {
  IBox* last = box.lastChild;
  while (last && last->kind == kBlockBox) last = last->lastChild;
  if (!last || last->kind != kLineBox) return 0;
  auto& line = static_cast<CLineBox&>(*last);
  const int32_t top = box.y - box.marginTop;
  return std::clamp(top + height - (line.y + line.largestAscent), 0, height);
}

void settleOn(IBox& parent, int32_t baseline) {
  for (IBox* child = parent.firstChild; child; child = child->nextSibling) {
    if (child->kind == kInlineBox) settleOn(*child, baseline);
    if (child->kind != kAnonymousBox) continue;
    auto& spacer = static_cast<CAnonymousBox&>(*child);
    if (CBlockBox* box = spacer.inlineBlock())
      box->moveBy(spacer.x + box->marginLeft - box->x, baseline + spacer.y + box->marginTop - box->y);
  }
}

}  // namespace

bool startInlineBlock(LayoutContext& context, CPellin& element) {
  LayoutState& state = *context.state;
  CBlockBox& block = *context.block;
  resolveBoxSizes(context, element, block.contentWidth, block.contentHeight);
  const ContentWidths content = contentWidthsOf(context, element);
  const int32_t width = expectedWidth(context, element, content);
  if (!fitsOnLine(context, element, content, width)) return false;
  if (context.currentBox->kind == kBlockBox) openLine(context);
  advanceOverDroppedBreak(context, element, selectRenderer(context, element.parent));
  // It wraps before its content is laid out, so its boxes follow the line they stand on.
  if (width > context.availableWidth && context.currentLine->lastAnonymous) {
    trimLineEnd(*context.currentLine);
    newLine(false, context, false);
  }
  CBlockBox* box = state.registerBox(std::make_unique<CBlockBox>(
      POINT{context.penX, context.penY}, SIZE{block.contentWidth, block.contentHeight}, &element, block.columnFloor));
  box->role = kAtomicInline;
  box->dirty = 1;  // sized even when it holds nothing
  if (styleOf(&element).box.widthPx == kAutoLength) box->shrinkToFit = 1;
  if (styleOf(&element).box.heightPx != kAutoLength) box->flags |= kKeepsHeight;
  keepSetHeight(state, *box);
  // Drawn from the box list, as a float is; the line holds its place.
  box->parent = &block;
  state.registerId(element);
  state.pushContext(std::make_unique<LayoutContext>(state, true, *box));
  return true;
}

void endInlineBlock(LayoutContext& context) {
  LayoutState& state = *context.state;
  CBlockBox& box = *context.block;
  if (context.currentBox->kind == kInlineBox) context.currentBox = context.currentLine;
  if (context.currentBox->kind == kLineBox) {
    finishLine(context, *context.currentLine, context.penY + context.currentLine->outerHeight());
    context.currentBox = &box;
  }
  if (styleOf(box.element).box.widthPx == kAutoLength)
    box.setWidth(box.marginLeft + box.outerWidth() + box.marginRight);
  state.popContext();
  LayoutContext& outer = *state.current;
  const int32_t width = box.marginLeft + box.outerWidth() + box.marginRight;
  const int32_t height = box.marginTop + box.outerHeight() + box.marginBottom;
  // Its baseline stands on the line's.
  const int32_t below = depthBelowBaseline(box, height);
  auto spacer = std::make_unique<CAnonymousBox>(POINT{outer.penX, below - height}, box);
  spacer->outer.width = width;
  spacer->outer.height = height;
  CAnonymousBox* kept = state.registerBox(std::move(spacer));
  outer.currentBox->appendChild(kept);
  outer.currentLine->holdsInlineBlocks = 1;
  outer.penX += width;
  outer.availableWidth -= width;
}

void settleInlineBlocks(CLineBox& line) {
  if (line.holdsInlineBlocks) settleOn(line, line.y + line.largestAscent);
}

}  // namespace Qorin
