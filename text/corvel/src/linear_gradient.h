// CSS linear-gradient() background images: read from a background-image
// value and painted, tiled at the background-size, over a box.  Other image
// layers (url(), other gradient kinds) paint nothing.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace Qorin {

struct GradientStop {
  // Colour and alpha, 0..255 each.
  double red = 0, green = 0, blue = 0, alpha = 0;
  // Where the stop stands on the gradient line: pixels, or a share of the
  // line's length; none when the value leaves it to the fix-up.
  std::optional<double> pixels;
  std::optional<double> share;
};

struct LinearGradient {
  // Which way the gradient runs: an angle (0 up, clockwise, in degrees), or
  // towards a corner given as -1 / 1 across and down.
  double degrees = 180;
  bool toCorner = false;
  int32_t cornerX = 0, cornerY = 0;
  std::vector<GradientStop> stops;  // two or more
};

// The linear-gradient() layers of a background-image value, first (topmost)
// first; `currentColor` stands for the element's colour.  A layer that is
// not a linear gradient, or one written wrongly, is left out.
std::vector<LinearGradient> parseLinearGradients(std::u16string_view value, COLORREF currentColor);

// The size of the layer at `index` of a background-size value, in a box of
// `box` size: lengths in pixels, percentages of the box; auto, cover,
// contain and anything else take the box's side (a gradient has no size of
// its own).
SIZE backgroundTileSize(std::u16string_view value, size_t index, SIZE box);

// Paints the gradient over the part of `box` inside `shown`, in tiles of
// `tile` size from the box's top-left corner, repeated across and down as
// `repeat` (a background-repeat value) allows, blended over what is there.
void paintLinearGradient(HDC dc, const RECT& box, const RECT& shown, const LinearGradient& gradient, SIZE tile,
                         std::u16string_view repeat);

}  // namespace Qorin
