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

// The word spaces a text box draws: those of its visible text (as
// drawnAdvances spreads the box's share over them).
int32_t drawnSpaces(const CAnonymousBox& box) {
  const CMarothText* text = box.text();
  if (!text || text->hidden || size_t(text->leadingSpaces + text->trailingSpaces) >= text->text.size()) return 0;
  const auto first = text->text.begin() + text->leadingSpaces;
  return int32_t(std::count(first, text->text.end() - text->trailingSpaces, u' '));
}

int32_t lineSpaces(const IBox& parent) {
  int32_t count = 0;
  for (const IBox* child = parent.firstChild; child; child = child->nextSibling) {
    if (child->kind == kInlineBox) count += lineSpaces(*child);
    if (child->kind == kAnonymousBox) count += drawnSpaces(static_cast<const CAnonymousBox&>(*child));
  }
  return count;
}

// One pass over the children of `parent` for justification (adding) or its
// removal; `shift`, `spacesBefore` and `given` carry across inline boxes.
// The extra goes to the word spaces only, each of the line's `spaces`
// taking its even share, so the letters of a word never move apart; a line
// without a word space stays as it was laid out.
void walkJustification(IBox& parent, int32_t extra, int32_t spaces, bool add, int32_t& shift, int32_t& spacesBefore,
                       int32_t& given) {
  for (IBox* child = parent.firstChild; child; child = child->nextSibling) {
    if (child->kind == kInlineBox) {
      child->x += add ? shift : -shift;
      child->dirty = 1;
      if (child->parent) child->parent->dirty = 1;
      walkJustification(*child, extra, spaces, add, shift, spacesBefore, given);
      continue;
    }
    if (child->kind != kAnonymousBox) continue;
    auto& box = static_cast<CAnonymousBox&>(*child);
    if (!add) {
      box.moveBy(-shift, 0);
      box.outer.width -= box.justifyExtra;
      shift += box.justifyExtra;
      box.justifyExtra = 0;
      continue;
    }
    box.moveBy(shift, 0);
    spacesBefore += drawnSpaces(box);
    const int32_t share = spaces > 0 ? int32_t(int64_t(extra) * spacesBefore / spaces) - given : 0;
    box.outer.width += share;
    box.justifyExtra = share;
    given += share;
    shift += share;
  }
}

void justify(CLineBox& line, int32_t extra, bool add) {
  int32_t shift = 0, spacesBefore = 0, given = 0;
  walkJustification(line, extra, lineSpaces(line), add, shift, spacesBefore, given);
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

void spreadJustification(std::vector<int32_t>& advances, int32_t extra, const std::u16string_view text) {
  const size_t n = std::min(advances.size(), text.size());
  const int64_t spaces = std::count(text.begin(), text.begin() + ptrdiff_t(n), u' ');
  int64_t seen = 0, given = 0;
  for (size_t i = 0; i < n && spaces > 0; ++i) {
    if (text[i] != u' ') continue;
    const int64_t share = int64_t(extra) * ++seen / spaces - given;
    advances[i] += int32_t(share);
    given += share;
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
  if (box.justifyExtra > 0) spreadJustification(advances, box.justifyExtra, visible);
  return advances;
}

}  // namespace Qorin
