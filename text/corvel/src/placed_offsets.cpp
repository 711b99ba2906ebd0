// Offsets of blocks placed on a pre-paginated page.
#include "placed_offsets.h"

#include <algorithm>

#include "corvel/text_values.h"
#include "platform/text.h"

namespace Qorin {

namespace {

std::optional<int32_t> offsetOf(const std::u16string& text, int32_t reference, int32_t em) {
  // No value is kept apart from a zero offset, because alignToFarOffsets chooses the edge to align
  // to by which offsets are present.
  if (text.empty() || lumeno::equalsIgnoreCase(text, u"auto")) return std::nullopt;
  return std::clamp(cssLengthOrPercentToPixels(text, reference, em), -kFarOff, kFarOff);
}

}  // namespace

PlacedOffsets placedOffsetsOf(const CPellin& element, SIZE page) {
  const BoxStyle& box = styleOf(&element).box;
  const int32_t em = styleOf(&element).font.sizePx;
  // Percentages of left and right are taken of the page's width, those of top and bottom of its
  // height; em is the element's own font size.
  return PlacedOffsets{offsetOf(box.left, page.cx, em), offsetOf(box.top, page.cy, em),
                       offsetOf(box.right, page.cx, em), offsetOf(box.bottom, page.cy, em)};
}

// On a page 600 wide, left 50 and right 100 leave 450. A negative offset widens the room, and
// offsets that use up the page give 0.
int32_t placedRoom(const PlacedOffsets& offsets, int32_t pageWidth) {
  return std::max(0, pageWidth - offsets.left.value_or(0) - offsets.right.value_or(0));
}

void alignToFarOffsets(CBlockBox& block, const PlacedOffsets& offsets, SIZE page) {
  int32_t dx = 0, dy = 0;
  block.dirty = 1;  // its lines have grown since it was last measured
  // When both left and right are given, left wins and the block isn't moved sideways.
  if (offsets.right && !offsets.left) {
    // The width is set before dx is worked out, since dx reads outerWidth().
    if (block.shrinkToFit && styleOf(block.element).box.widthPx == kAutoLength)
      block.setWidth(block.marginLeft + block.marginRight + block.outerWidth());
    // With page width 600, right 20, x 0, outer width 100 and right margin 10, dx is 470, which
    // puts the margin edge at 580.
    dx = page.cx - *offsets.right - (block.x + block.outerWidth() + block.marginRight);
  }
  if (offsets.bottom && !offsets.top)
    dy = page.cy - *offsets.bottom - (block.y + block.outerHeight() + block.marginBottom);
  if (dx != 0 || dy != 0) block.moveBy(dx, dy);
}

}  // namespace Qorin
