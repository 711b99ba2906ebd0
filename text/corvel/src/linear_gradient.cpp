// CSS linear-gradient() background images; see linear_gradient.h.
#include "linear_gradient.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "corvel/css_color.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "platform/text.h"

namespace Qorin {

namespace {

// Returns a view into the caller's text, so the storage behind it must outlive every part cut from
// it. Blank text gives an empty view.
std::u16string_view trimmed(std::u16string_view text) {
  const size_t first = text.find_first_not_of(u" \t\r\n\f");
  if (first == text.npos) return {};
  return text.substr(first, text.find_last_not_of(u" \t\r\n\f") - first + 1);
}

// The parts of text between the separators that stand outside parentheses.
std::vector<std::u16string_view> topLevelParts(std::u16string_view text, std::u16string_view separators) {
  // Depth counts open parentheses, so "rgb(1, 2, 3) 10%" split at spaces gives two parts, and
  // split at commas stays whole. Empty parts are dropped, which lets a run of spaces act as one
  // separator.
  std::vector<std::u16string_view> parts;
  int depth = 0;
  size_t start = 0;
  // Runs one step past the end so that the last part, which has no separator after it, is stored
  // too.
  for (size_t i = 0; i <= text.size(); ++i) {
    const char16_t c = i < text.size() ? text[i] : u'\0';
    if (c == u'(') ++depth;
    if (c == u')' && depth > 0) --depth;
    if (i == text.size() || (depth == 0 && separators.find(c) != separators.npos)) {
      const std::u16string_view part = trimmed(text.substr(start, i - start));
      if (!part.empty()) parts.push_back(part);
      start = i + 1;
    }
  }
  return parts;
}

// A number and the unit written after it ("12.5", "px").
struct Dimension {
  double value = 0;
  // Lower case, and empty when nothing follows the number; callers compare it with lower-case
  // literals.
  std::u16string unit;
};

std::optional<Dimension> dimensionOf(std::u16string_view text) {
  std::string ascii;
  for (char16_t c : text) {
    // Has to come before the narrowing to char, which would otherwise turn a wide character into
    // some unrelated byte.
    if (c > 0x7F) return std::nullopt;
    ascii += char(c);
  }
  Dimension dimension;
  const char* begin = ascii.data();
  // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over here.
  if (!ascii.empty() && ascii[0] == '+') ++begin;
  const auto [end, error] = std::from_chars(begin, ascii.data() + ascii.size(), dimension.value);
  // std::from_chars also reads words such as "inf" and "nan" as numbers; the finite check keeps
  // them out of the later arithmetic.
  if (error != std::errc() || !std::isfinite(dimension.value)) return std::nullopt;
  for (const char* c = end; c != ascii.data() + ascii.size(); ++c) dimension.unit += char16_t(std::tolower(*c));
  return dimension;
}

// Converts to degrees: 0.25turn and 100grad both give 90. A number without a unit is not taken as
// an angle.
std::optional<double> degreesOf(std::u16string_view text) {
  const std::optional<Dimension> angle = dimensionOf(text);
  if (!angle) return std::nullopt;
  if (angle->unit == u"deg") return angle->value;
  if (angle->unit == u"turn") return angle->value * 360;
  if (angle->unit == u"grad") return angle->value * 0.9;
  if (angle->unit == u"rad") return angle->value * 180 / std::numbers::pi;
  return std::nullopt;
}

// "to right", "to top left": the corner or side as -1 / 0 / 1 across and down.
bool readSide(std::u16string_view text, LinearGradient& gradient) {
  std::vector<std::u16string_view> words = topLevelParts(text, u" \t\r\n\f");
  if (words.size() < 2 || words.size() > 3 || !lumeno::equalsIgnoreCase(words[0], u"to")) return false;
  int32_t across = 0, down = 0;
  // Sides may come in either order, but one per axis: "left right" or "top top" fails because that
  // axis is already set. The gradient is written only after all words pass, so a failed call
  // leaves it untouched for the caller to go on with.
  for (size_t i = 1; i < words.size(); ++i) {
    const std::u16string_view word = words[i];
    if (lumeno::equalsIgnoreCase(word, u"left") && across == 0)
      across = -1;
    else if (lumeno::equalsIgnoreCase(word, u"right") && across == 0)
      across = 1;
    else if (lumeno::equalsIgnoreCase(word, u"top") && down == 0)
      down = -1;
    else if (lumeno::equalsIgnoreCase(word, u"bottom") && down == 0)
      down = 1;
    else
      return false;
  }
  // A corner cannot become an angle yet, because the angle depends on the tile's proportions;
  // GradientLine works it out once the tile is known. A single side has a fixed angle, with 0
  // pointing up and 90 to the right.
  if (across != 0 && down != 0) {
    gradient.toCorner = true;
    gradient.cornerX = across;
    gradient.cornerY = down;
  } else {
    gradient.degrees = across == 1 ? 90 : across == -1 ? 270 : down == -1 ? 0 : 180;
  }
  return true;
}

std::optional<GradientStop> readStop(std::u16string_view text, COLORREF currentColor) {
  const std::vector<std::u16string_view> words = topLevelParts(text, u" \t\r\n\f");
  if (words.empty() || words.size() > 2) return std::nullopt;
  GradientStop stop;
  const std::u16string_view color = words[0];
  if (lumeno::equalsIgnoreCase(color, u"transparent")) {
    // The colour channels need no value here, since placeStops multiplies them by alpha and so
    // gets zero.
    stop.alpha = 0;
  } else {
    const COLORREF value = lumeno::equalsIgnoreCase(color, u"currentColor") ? currentColor : parseCssColor(color);
    if (value == kNoColor) return std::nullopt;
    stop.red = GetRValue(value);
    stop.green = GetGValue(value);
    stop.blue = GetBValue(value);
    stop.alpha = 255;
  }
  if (words.size() == 2) {
    const std::optional<Dimension> position = dimensionOf(words[1]);
    if (!position) return std::nullopt;
    // A percentage is kept as a share, because the line's length is unknown until painting. A bare
    // number passes only when it is 0.
    if (position->unit == u"%")
      stop.share = position->value / 100;
    else if (position->unit == u"px" || (position->unit.empty() && position->value == 0))
      stop.pixels = position->value;
    else
      return std::nullopt;
  }
  return stop;
}

std::optional<LinearGradient> readGradient(std::u16string_view layer, COLORREF currentColor) {
  constexpr std::u16string_view kName = u"linear-gradient(";
  if (layer.size() <= kName.size() || !lumeno::equalsIgnoreCase(layer.substr(0, kName.size()), kName) ||
      layer.back() != u')')
    return std::nullopt;
  // Cuts off the name and the closing parenthesis. Commas inside a colour such as rgb(1, 2, 3) do
  // not split an argument.
  std::vector<std::u16string_view> arguments =
      topLevelParts(layer.substr(kName.size(), layer.size() - kName.size() - 1), u",");
  LinearGradient gradient;
  if (!arguments.empty()) {
    // The direction is optional: if the first argument is neither an angle nor a side, it stays in
    // the list and is read as a stop.
    if (const std::optional<double> degrees = degreesOf(arguments[0])) {
      gradient.degrees = *degrees;
      arguments.erase(arguments.begin());
    } else if (readSide(arguments[0], gradient)) {
      arguments.erase(arguments.begin());
    }
  }
  for (std::u16string_view argument : arguments) {
    std::optional<GradientStop> stop = readStop(argument, currentColor);
    // One unreadable stop rejects the whole gradient, not just that stop.
    if (!stop) return std::nullopt;
    gradient.stops.push_back(*stop);
  }
  // placeStops and pixelAt call front() and back() on the stops, so an empty list must not get
  // through.
  if (gradient.stops.size() < 2) return std::nullopt;
  return gradient;
}

// One stop placed on a line of `length` pixels.
struct PlacedStop {
  double at;
  double red, green, blue, alpha;  // colour premultiplied by alpha
};

// The stops at their places: the first at 0 and the last at the length
// when unset, none before the one before it, unset ones spread evenly
// between their set neighbours.
std::vector<PlacedStop> placeStops(const std::vector<GradientStop>& stops, double length) {
  std::vector<std::optional<double>> at;
  for (const GradientStop& stop : stops)
    at.push_back(stop.pixels ? stop.pixels : stop.share ? std::optional<double>(*stop.share * length) : std::nullopt);
  // Both ends must be set before the spreading below, whose search for the next set stop relies on
  // finding one.
  if (!at.front()) at.front() = 0.0;
  if (!at.back()) at.back() = length;
  // A stop placed before an earlier one is moved up to it: 60px followed by 40px puts both at 60,
  // a hard edge. This runs before the spreading so that the set neighbours are already in order.
  double furthest = *at.front();
  for (std::optional<double>& place : at)
    if (place) furthest = *place = std::max(*place, furthest);
  for (size_t i = 1; i < at.size(); ++i) {
    if (at[i]) continue;
    size_t next = i;
    while (!at[next]) ++next;
    // With length 200 and stops at unset, 20%, unset, unset, the set places are 0, 40 and 200; the
    // step is (200 - 40) / 2 = 80, so the third stop lands at 120.
    const double from = *at[i - 1], step = (*at[next] - from) / double(next - i + 1);
    for (size_t j = i; j < next; ++j) at[j] = from + step * double(j - i + 1);
  }
  std::vector<PlacedStop> placed;
  for (size_t i = 0; i < stops.size(); ++i) {
    const GradientStop& stop = stops[i];
    // Mixing premultiplied values lets a colour fade to transparent without its hue drifting
    // towards the transparent stop's own channels.
    const double share = stop.alpha / 255;
    placed.push_back({*at[i], stop.red * share, stop.green * share, stop.blue * share, stop.alpha});
  }
  return placed;
}

// The premultiplied pixel at `at` along the line.
uint32_t pixelAt(const std::vector<PlacedStop>& stops, double at) {
  const PlacedStop* from = &stops.front();
  const PlacedStop* to = &stops.front();
  // Tested first so that the search below starts with a last stop beyond `at`, which is what ends
  // its loop.
  if (at >= stops.back().at) {
    from = to = &stops.back();
  } else if (at > stops.front().at) {
    // Passes over stops that share a place, so from a hard edge onwards the later colour applies.
    size_t next = 1;
    while (stops[next].at <= at) ++next;
    from = &stops[next - 1];
    to = &stops[next];
  }
  const double span = to->at - from->at;
  // The span is zero when both pointers name the same end stop; t = 0 then gives its plain colour
  // without a division by zero.
  const double t = span > 0 ? (at - from->at) / span : 0;
  // Rounds to nearest: halfway from opaque red to transparent, alpha and red are both 127.5 and
  // become 128.
  const auto mix = [t](double a, double b) { return uint32_t(std::clamp(a + (b - a) * t, 0.0, 255.0) + 0.5); };
  return mix(from->alpha, to->alpha) << 24 | mix(from->red, to->red) << 16 | mix(from->green, to->green) << 8 |
         mix(from->blue, to->blue);
}

// Where a point of a tile lies along the gradient line, in pixels from its
// start.
class GradientLine {
 public:
  // The tile must not be empty, since a corner direction would then divide by a zero norm;
  // paintLinearGradient checks this first.
  GradientLine(const LinearGradient& gradient, SIZE tile) : width_(tile.cx), height_(tile.cy) {
    if (gradient.toCorner) {
      // Perpendicular to the diagonal between the two other corners.
      across_ = gradient.cornerX * height_;
      // Swapping the sides makes the other two corners fall on the midpoint. For a 200 by 100 tile
      // to the bottom right the direction is (100, 200) before scaling, and the top right corner,
      // at (100, -50) from the centre, projects to 0.
      down_ = gradient.cornerY * width_;
      const double norm = std::hypot(across_, down_);
      across_ /= norm;
      down_ /= norm;
    } else {
      const double radians = gradient.degrees * std::numbers::pi / 180;
      across_ = std::sin(radians);
      down_ = -std::cos(radians);
    }
    // The tile's extent along the direction, so the corners furthest back and furthest forward lie
    // exactly at 0 and at the length.
    length_ = std::abs(width_ * across_) + std::abs(height_ * down_);
  }
  double length() const { return length_; }
  double at(int32_t x, int32_t y) const {
    // Measures from the pixel's centre. At 90 degrees on a tile 200 wide, column 0 gives 0.5 - 100
    // + 100 = 0.5.
    return (x + 0.5 - width_ / 2) * across_ + (y + 0.5 - height_ / 2) * down_ + length_ / 2;
  }

 private:
  double width_, height_;
  // Unit vector of the direction, with y growing downwards.
  double across_ = 0, down_ = 1, length_ = 0;
};

std::optional<int32_t> sideOf(std::u16string_view word, int32_t boxSide) {
  const std::optional<Dimension> length = dimensionOf(word);
  if (!length || length->value < 0) return std::nullopt;
  if (length->unit == u"%") return int32_t(std::lround(boxSide * length->value / 100));
  if (length->unit == u"px" || (length->unit.empty() && length->value == 0)) return int32_t(std::lround(length->value));
  return std::nullopt;
}

}  // namespace

std::vector<LinearGradient> parseLinearGradients(std::u16string_view value, COLORREF currentColor) {
  std::vector<LinearGradient> layers;
  // A layer that readGradient cannot read, such as url(a.png), adds nothing to the result.
  for (std::u16string_view layer : topLevelParts(value, u","))
    if (std::optional<LinearGradient> gradient = readGradient(layer, currentColor)) layers.push_back(*gradient);
  return layers;
}

SIZE backgroundTileSize(std::u16string_view value, size_t index, SIZE box) {
  const std::vector<std::u16string_view> layers = topLevelParts(value, u",");
  if (layers.empty()) return box;
  // A size list shorter than the index starts over: with two sizes, index 2 uses the first.
  const std::vector<std::u16string_view> words = topLevelParts(layers[index % layers.size()], u" \t\r\n\f");
  if (words.empty() || words.size() > 2) return box;
  SIZE size = box;
  // A word that sideOf cannot read, such as "auto", keeps the box's side, as does a missing
  // height. For a 300 by 100 box, "50% 20px" gives 150 by 20.
  if (std::optional<int32_t> width = sideOf(words[0], box.cx)) size.cx = *width;
  if (words.size() == 2)
    if (std::optional<int32_t> height = sideOf(words[1], box.cy)) size.cy = *height;
  return size;
}

void paintLinearGradient(HDC dc, const RECT& box, const RECT& shown, const LinearGradient& gradient, SIZE tile,
                         std::u16string_view repeat) {
  const RECT clip{std::max(box.left, shown.left), std::max(box.top, shown.top), std::min(box.right, shown.right),
                  std::min(box.bottom, shown.bottom)};
  // Besides saving work, this keeps zero out of the remainders below and out of GradientLine.
  if (!dc || tile.cx <= 0 || tile.cy <= 0 || clip.right <= clip.left || clip.bottom <= clip.top) return;
  const std::unique_ptr<lumeno::Bitmap> picture =
      lumeno::Bitmap::create(clip.right - clip.left, clip.bottom - clip.top);
  if (!picture) return;
  const std::u16string_view how = trimmed(repeat);
  // Any value other than the three names compared here tiles both ways, an empty one included.
  const bool across = !lumeno::equalsIgnoreCase(how, u"no-repeat") && !lumeno::equalsIgnoreCase(how, u"repeat-y");
  const bool down = !lumeno::equalsIgnoreCase(how, u"no-repeat") && !lumeno::equalsIgnoreCase(how, u"repeat-x");
  const GradientLine line(gradient, tile);
  const std::vector<PlacedStop> stops = placeStops(gradient.stops, line.length());
  for (int32_t y = clip.top; y < clip.bottom; ++y) {
    uint32_t* row = picture->row(y - clip.top);
    // The clip starts inside the box, so both offsets are at least 0 and their remainders are
    // valid tile positions. Tiling counts from the box's corner, so scrolling the shown area does
    // not shift the pattern.
    const int32_t inBox = y - box.top;
    for (int32_t x = clip.left; x < clip.right; ++x) {
      const int32_t inBoxX = x - box.left;
      // Outside the one tile that is not repeated, nothing.
      const bool painted = (across || inBoxX < tile.cx) && (down || inBox < tile.cy);
      row[x - clip.left] = painted ? pixelAt(stops, line.at(inBoxX % tile.cx, inBox % tile.cy)) : 0;
    }
  }
  BLENDFUNCTION blend;
  // This mode takes premultiplied pixels, which is the form pixelAt produces; the zero pixels
  // outside an unrepeated tile leave the background as it was.
  blend.AlphaFormat = AC_SRC_ALPHA;
  dc->alphaBlend(clip, *picture, RECT{0, 0, clip.right - clip.left, clip.bottom - clip.top}, blend);
}

}  // namespace Qorin
