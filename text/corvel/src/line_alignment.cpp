// Shifting, justifying and un-justifying the children of a line box.
#include "line_alignment.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "corvel/boxes.h"
#include "corvel/epub_render.h"
#include "corvel/style_record.h"

namespace Qorin {

namespace {

int32_t rightEdge(IBox& box) {
  if (box.rightEdgeCache == -1) box.rightEdgeCache = box.x + box.outerWidth();
  return box.rightEdgeCache;
}

void shiftChildren(CLineBox& line, int32_t dx) {
  if (dx == 0) return;
  for (IBox* child = line.firstChild; child; child = child->nextSibling) child->moveBy(dx, 0);
}

int32_t shareOf(int32_t width, int32_t extra, int32_t natural, int32_t remaining) {
  if (natural <= 0) return 0;
  float share = std::ceil(float(width) * float(extra) / float(natural));
  return std::clamp(int32_t(share), 0, std::max(remaining, 0));
}

// One pass over the children of `parent` for justification (adding) or its
// removal; `shift` and `remaining` carry across inline boxes.
void walkJustification(IBox& parent, const CLineBox& line, int32_t extra, int32_t natural, bool add, int32_t& shift,
                       int32_t& remaining) {
  for (IBox* child = parent.firstChild; child; child = child->nextSibling) {
    if (child->kind == kInlineBox) {
      child->x += add ? shift : -shift;
      child->dirty = 1;
      if (child->parent) child->parent->dirty = 1;
      walkJustification(*child, line, extra, natural, add, shift, remaining);
      continue;
    }
    if (child->kind != kAnonymousBox) continue;
    auto& box = static_cast<CAnonymousBox&>(*child);
    int32_t width;
    if (add) {
      box.moveBy(shift, 0);
      width = box.outer.width;
    } else {
      box.moveBy(-shift, 0);
      box.outer.width -= box.justifyExtra;
      box.justifyExtra = 0;
      width = box.outer.width;
    }
    if (child == line.firstChild) width += box.x;
    int32_t share = shareOf(width, extra, natural, remaining);
    if (add) {
      box.outer.width += share;
      box.justifyExtra = share;
    }
    remaining -= share;
    shift += share;
  }
}

void justify(CLineBox& line, int32_t extra, bool add) {
  int32_t natural = line.contentWidth - extra;
  int32_t shift = 0, remaining = extra;
  walkJustification(line, line, extra, natural, add, shift, remaining);
  line.dirty = 1;
}

// The right edge a line is centred against: the line's own, except that a
// line of one box in a block that does not shrink to fit is centred in the
// block's content box, whose right edge is measured from the block's x (the
// width alone would ignore an indented block's left edge) over its own
// content width (a block of a set width or max-width is narrower than the
// room it was given).  Undoing the centring uses the same edge, so the line
// returns to where layout put it.
int32_t centringRight(const CLineBox& line) {
  auto* block = line.parent && line.parent->kind == kBlockBox ? static_cast<CBlockBox*>(line.parent) : nullptr;
  if (block && !block->shrinkToFit && line.firstChild == line.lastChild)
    return block->x + block->borderLeft + block->paddingLeft + block->contentWidth;
  return line.x + line.contentWidth;
}

bool justifies(const CLineBox& line, int32_t code) {
  return code == kAlignJustifyAll || (code == EPUB_TEXT_ALIGN_JUSTIFY && !line.alignedAsLast());
}

}  // namespace

int32_t styledAlignment(const TextStyle& text, bool lastLine) {
  int32_t code = text.alignCode;
  if (text.textAlign.empty()) code = kAlignStart;
  if (lastLine && text.alignLastCode != kAlignLastAuto && text.alignLastCode != kNotSet)
    code = text.alignLastCode == EPUB_TEXT_ALIGN_JUSTIFY ? kAlignJustifyAll : text.alignLastCode;
  if (code == kAlignStart) return text.rtl() ? EPUB_TEXT_ALIGN_RIGHT : EPUB_TEXT_ALIGN_LEFT;
  if (code == kAlignEnd) return text.rtl() ? EPUB_TEXT_ALIGN_LEFT : EPUB_TEXT_ALIGN_RIGHT;
  return code;
}

void alignLine(CLineBox& line, int32_t wanted) {
  int32_t applied = line.appliedAlignment;
  IBox* last = line.lastChild;
  int32_t lineRight = line.x + line.contentWidth;
  if (applied != 0 && applied != wanted && last) {
    int32_t edge = rightEdge(*last);
    if (applied == EPUB_TEXT_ALIGN_RIGHT) {
      shiftChildren(line, edge - lineRight);
    } else if (applied == EPUB_TEXT_ALIGN_CENTER) {
      shiftChildren(line, -((centringRight(line) - edge) / 2));
    } else if (justifies(line, applied) && lineRight - edge > 0) {
      justify(line, lineRight - edge, false);
    }
  }
  if (wanted != 0 && wanted != applied) {
    if (!last) return;
    int32_t edge = rightEdge(*last);
    if (wanted == EPUB_TEXT_ALIGN_RIGHT) {
      shiftChildren(line, lineRight - edge);
    } else if (wanted == EPUB_TEXT_ALIGN_CENTER) {
      shiftChildren(line, (centringRight(line) - edge) / 2);
    } else if (justifies(line, wanted) && lineRight - edge > 0) {
      justify(line, lineRight - edge, true);
    }
  }
  line.appliedAlignment = wanted;
}

void spreadJustification(std::vector<int32_t>& advances, int32_t extra, int32_t spaceCount,
                         const std::u16string_view text) {
  const int32_t n = int32_t(advances.size());
  int32_t each = n >= 2 ? int32_t(std::floor(float(extra) / float(n - 1))) : 0;
  int32_t perSpace = each;
  if (spaceCount > 0 && n > 0 && int64_t(n - 1) * each < extra) {
    float rest = float(extra - (n - 1) * each) / float(spaceCount);
    perSpace = std::max(int32_t(std::ceil(rest)), 1);
  }
  if (each <= 0 && perSpace <= 0) each = 1;
  for (int32_t i = 0; i < n && extra > 0; ++i) {
    each = std::min(each, extra);
    advances[size_t(i)] += each;
    extra -= each;
    if (size_t(i) < text.size() && text[size_t(i)] == u' ') {
      perSpace = std::min(perSpace, extra);
      advances[size_t(i)] += perSpace;
      extra -= perSpace;
    }
  }
}

std::vector<int32_t> drawnAdvances(const CAnonymousBox& box) {
  const CMarothText* text = box.text();
  if (!text || !box.font) return {};
  std::u16string visible = text->visibleText();
  std::vector<int32_t> advances(visible.size());
  int32_t count =
      Tavik_getAdvance(box.font, visible.data(), int32_t(visible.size()), advances.data(), int32_t(advances.size()));
  advances.resize(size_t(std::max(count, 0)));
  if (box.justifyExtra > 0) spreadJustification(advances, box.justifyExtra, text->spaceCount, visible);
  return advances;
}

}  // namespace Qorin
