// SVG drawings (libLumenoSvg.so, over librsvg) and WebP pictures (libwebp)
// behind decodeImage.
//
// An SVG is drawn from its bytes alone: with no base file, librsvg loads
// no other file, so a drawing can only show pictures given inside it as
// data: URLs (the book host puts them there).  Its size is its intrinsic
// one (width and height, else the viewBox); it is rasterised at about a
// page of a large screen (larger at most eightfold), so a cover scaled onto
// the page stays sharp and a drawing of any size costs one page's pixels.
// Without the drawing library no drawing is read.
#include <webp/decode.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "image_readers.h"
#include "platform/loaded_library.h"
#include "svg_functions.h"

namespace lumeno {
namespace {

constexpr double kLargestScale = 8.0;

const SvgFunctions* svgFunctions() {
  static const SvgFunctions* const loaded = loadProgramLibraryTable<SvgFunctions>(kSvgLibrary, kSvgEntry);
  return loaded;
}

struct DrawingCloser {
  void operator()(SvgDrawing* drawing) const { svgFunctions()->close(drawing); }
};
using Drawing = std::unique_ptr<SvgDrawing, DrawingCloser>;

Drawing openSvg(std::span<const uint8_t> bytes) {
  if (!svgFunctions()) return nullptr;
  return Drawing(svgFunctions()->open(bytes.data(), bytes.size()));
}

// Width and height in pixels: the drawing's absolute sizes, else its
// viewBox; nothing when it has neither or they are not positive.  A drawing
// too large for a surface keeps its proportions at the raster size: it is
// vector art, and tools write unitless viewBoxes of tens of thousands.
std::optional<std::pair<double, double>> svgSize(SvgDrawing* drawing) {
  double width = 0, height = 0;
  if (!svgFunctions()->size(drawing, &width, &height)) return std::nullopt;
  if (!(std::isfinite(width) && std::isfinite(height))) return std::nullopt;
  if (!Bitmap::fits(int64_t(std::ceil(std::min(width, 1e9))), int64_t(std::ceil(std::min(height, 1e9))))) {
    const double shrink = kSvgRasterLongSide / std::max(width, height);
    width *= shrink;
    height *= shrink;
  }
  if (!(width >= 1 && height >= 1)) return std::nullopt;
  return std::make_pair(width, height);
}

}  // namespace

bool looksLikeSvg(std::span<const uint8_t> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::min<size_t>(bytes.size(), 16384));
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '<' && text.find("<svg") != std::string_view::npos;
}

std::optional<SIZE> readSvgSize(std::span<const uint8_t> bytes) {
  Drawing drawing = openSvg(bytes);
  if (!drawing) return std::nullopt;
  auto size = svgSize(drawing.get());
  if (!size) return std::nullopt;
  return SIZE{int32_t(std::lround(size->first)), int32_t(std::lround(size->second))};
}

std::unique_ptr<Bitmap> readSvg(std::span<const uint8_t> bytes) {
  Drawing drawing = openSvg(bytes);
  if (!drawing) return nullptr;
  auto size = svgSize(drawing.get());
  if (!size) return nullptr;
  const double scale = std::min(kSvgRasterLongSide / std::max(size->first, size->second), kLargestScale);
  const int width = int(std::lround(size->first * scale)), height = int(std::lround(size->second * scale));
  auto bitmap = Bitmap::create(std::max(width, 1), std::max(height, 1));
  if (!bitmap) return nullptr;
  const bool drawn =
      svgFunctions()->render(drawing.get(), bitmap->bits(), bitmap->width(), bitmap->height(), bitmap->stride());
  return drawn ? std::move(bitmap) : nullptr;
}

std::optional<SIZE> readWebpSize(std::span<const uint8_t> bytes) {
  int width = 0, height = 0;
  if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height) || !Bitmap::fits(width, height)) return std::nullopt;
  return SIZE{width, height};
}

std::unique_ptr<Bitmap> readWebp(std::span<const uint8_t> bytes) {
  auto size = readWebpSize(bytes);
  if (!size) return nullptr;
  auto bitmap = Bitmap::create(size->cx, size->cy);
  if (!bitmap) return nullptr;
  auto* pixels = reinterpret_cast<uint8_t*>(bitmap->bits());
  const size_t length = size_t(bitmap->stride()) * size_t(bitmap->height());
  if (!WebPDecodeBGRAInto(bytes.data(), bytes.size(), pixels, length, bitmap->stride())) return nullptr;
  return bitmap;
}

}  // namespace lumeno
