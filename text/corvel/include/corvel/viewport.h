// The page size a pre-paginated document asks for in its viewport meta
// element ("width=900, height=600").
#pragma once

#include <cstdint>
#include <string_view>

namespace Qorin {

// A side of 0 follows the reader's own page ("device-width", or a side the
// text does not give).
struct ViewportSize {
  int32_t width = 0;
  int32_t height = 0;
};

// Reads width and height from a viewport text as books write it: entries
// split by commas, semicolons or spaces, the first width and the first
// height win, a number's unit is ignored (values are pixels), other entries
// are ignored, and a text that is not well formed still gives what it can.
// Sides are kept between 1 and kMaxViewportSide.
ViewportSize parseViewport(std::u16string_view content);

// A page is drawn off screen at its full size before it is scaled: no side
// beyond this, so a hostile viewport cannot ask for a huge surface.
constexpr int32_t kMaxViewportSide = 4096;

}  // namespace Qorin
