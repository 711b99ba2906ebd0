// A picture's reading cost; see picture_budget.h.
#include "platform/picture_budget.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "image_readers.h"
#include "platform/data_url.h"
#include "platform/image_codec.h"
#include "platform/text.h"

namespace lumeno {
namespace {

// librsvg holds about this much for each byte of a drawing's text (the
// text itself, its attributes copied, the pictures inside it decoded) and
// for each of its elements (their computed styles): a drawing of 1.8 MB
// in 35,000 elements peaks near 100 MB, one of an 8 MB embedded picture
// near 50 MB.
constexpr size_t kSvgBytesPerTextByte = 5;
constexpr size_t kSvgBytesPerElement = 2560;
// librsvg decodes a picture a drawing holds at its full size, whatever the
// size it is drawn at, and copies the image loader's pixels into a surface
// of its own while both are held.
constexpr size_t kHeldPictureBytesPerPixel = 8;
// A drawing held in a drawing is weighed as a drawing; no deeper than this.
constexpr int kDeepestHeldDrawing = 4;

size_t sum(size_t a, size_t b) { return a > SIZE_MAX - b ? SIZE_MAX : a + b; }

// Start tags: a "<" before a letter.
size_t elementCount(std::span<const uint8_t> bytes) {
  size_t count = 0;
  for (size_t at = 0; at + 1 < bytes.size(); ++at)
    if (bytes[at] == '<' && ((bytes[at + 1] | 0x20) >= 'a' && (bytes[at + 1] | 0x20) <= 'z')) ++count;
  return count;
}

size_t dataSchemeAt(std::string_view text, size_t from) {
  for (size_t at = text.find_first_of("dD", from); at != std::string_view::npos; at = text.find_first_of("dD", at + 1))
    if (equalsIgnoreCase(text.substr(at, 5), "data:")) return at;
  return std::string_view::npos;
}

// The data: URL beginning at `at` when it is a value: in quotes (an
// attribute, or a CSS string) up to its closing quote, or in a CSS url()
// up to its bracket.
std::optional<std::string_view> dataUrlAt(std::string_view text, size_t at) {
  size_t before = at;
  while (before > 0 && isAsciiSpace(text[before - 1])) --before;
  if (before == 0) return std::nullopt;
  const char opening = text[before - 1];
  char closing = opening;
  if (opening == '(') {
    if (before < 4 || !equalsIgnoreCase(text.substr(before - 4, 3), "url")) return std::nullopt;
    closing = ')';
  } else if (opening != '"' && opening != '\'') {
    return std::nullopt;
  }
  return text.substr(at, std::min(text.find(closing, at), text.size()) - at);
}

size_t readingCost(std::span<const uint8_t> bytes, size_t fileBytes, size_t budget, int depth);

// What reading the picture a drawing holds as the data: URL `url` costs, or
// more than `room` when that is more than it has.
size_t heldPictureCost(std::string_view url, size_t room, int depth) {
  const auto picture = decodeDataUrl(utf8ToUtf16(url), room);
  if (!picture) return SIZE_MAX;
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(picture->bytes.data()), picture->bytes.size());
  if (looksLikeSvg(bytes))
    return depth < kDeepestHeldDrawing ? readingCost(bytes, bytes.size(), room, depth + 1) : SIZE_MAX;
  const auto size = readImageSize(bytes);
  if (!size) return SIZE_MAX;
  return sum(bytes.size(), size_t(size->cx) * size_t(size->cy) * kHeldPictureBytesPerPixel);
}

// What reading the picture costs; once that passes `budget`, the pictures
// a drawing holds are weighed no further.
size_t readingCost(std::span<const uint8_t> bytes, size_t fileBytes, size_t budget, int depth) {
  if (!looksLikeSvg(bytes)) return fileBytes;
  // No file held in memory comes near this: the sum cannot overflow.
  const size_t file = std::min(fileBytes, SIZE_MAX / 64);
  const size_t raster = size_t(kSvgRasterLongSide) * size_t(kSvgRasterLongSide) * sizeof(uint32_t);
  size_t cost = file + file * kSvgBytesPerTextByte + elementCount(bytes) * kSvgBytesPerElement + raster;
  if (bytes.size() < fileBytes) return cost;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (size_t at = dataSchemeAt(text, 0); at != std::string_view::npos && cost <= budget;) {
    const auto url = dataUrlAt(text, at);
    if (url) cost = sum(cost, heldPictureCost(*url, budget - cost, depth));
    at = dataSchemeAt(text, at + (url ? url->size() : 1));
  }
  return cost;
}

}  // namespace

bool fitsPictureBudget(std::span<const uint8_t> bytes, size_t fileBytes, size_t budget) {
  return readingCost(bytes, fileBytes, budget, 0) <= budget;
}

size_t longestDrawingWithin(size_t budget) { return budget / (1 + kSvgBytesPerTextByte); }

}  // namespace lumeno
