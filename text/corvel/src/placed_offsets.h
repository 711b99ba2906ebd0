// The offsets of a block placed on a pre-paginated page (position absolute
// or fixed): any of left, top, right and bottom, lengths or percentages of
// the page, as a fixed-layout page places a caption at its bottom right.
#pragma once

#include <optional>

#include "corvel/boxes.h"
#include "corvel/pellin.h"
#include "platform/types.h"

namespace Qorin {

// Offsets far off the page only need to stay off it, without overflowing.
constexpr int32_t kFarOff = 1 << 20;

struct PlacedOffsets {
  std::optional<int32_t> left, top, right, bottom;
};

// The offsets the element gives ("auto" and none give none).
PlacedOffsets placedOffsetsOf(const CPellin& element, SIZE page);

// The room the block is laid out in: from its left offset (or the page's
// edge) to its right offset (or the page's edge).
int32_t placedRoom(const PlacedOffsets& offsets, int32_t pageWidth);

// Once laid out, a block placed by its right or bottom offset alone is moved
// so its margin edge lies that far from the page's edge; one of no set
// width placed by its right offset is as wide as its content.
void alignToFarOffsets(CBlockBox& block, const PlacedOffsets& offsets, SIZE page);

}  // namespace Qorin
