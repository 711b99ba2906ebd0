// Whether a box's own clipping leaves nothing of it to see: the "visually
// hidden" headings and labels books keep for screen readers, an absolutely
// positioned box of a pixel with `overflow: hidden` and `clip: rect(0 0 0 0)`
// or `clip-path: inset(50%)`.  Such a box takes no room and draws nothing,
// while its text still counts as the book's.
#pragma once

#include <cstdint>

#include "corvel/style_record.h"

namespace Qorin {

// `box` of an absolutely positioned element with font size `em`, in a
// containing block of `containing` pixels: its `clip` rectangle or its
// `clip-path` inset is empty, or `overflow: hidden` shows its content in a
// padding box no more than a pixel wide or high.
bool clipsAwayItsContent(const BoxStyle& box, int32_t em, SIZE containing);

}  // namespace Qorin
