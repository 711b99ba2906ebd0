// A picture's reading cost; see picture_budget.h.
#include "platform/picture_budget.h"

#include <algorithm>

#include "image_readers.h"

namespace lumeno {
namespace {

// librsvg holds about this much for each byte of a drawing's text (the
// text itself, its attributes copied, the pictures inside it decoded) and
// for each of its elements (their computed styles): a drawing of 1.8 MB
// in 35,000 elements peaks near 100 MB, one of an 8 MB embedded picture
// near 50 MB.
constexpr size_t kSvgBytesPerTextByte = 5;
constexpr size_t kSvgBytesPerElement = 2560;

// Start tags: a "<" before a letter.
size_t elementCount(std::span<const uint8_t> bytes) {
  size_t count = 0;
  for (size_t at = 0; at + 1 < bytes.size(); ++at)
    if (bytes[at] == '<' && ((bytes[at + 1] | 0x20) >= 'a' && (bytes[at + 1] | 0x20) <= 'z')) ++count;
  return count;
}

}  // namespace

size_t pictureReadingCost(std::span<const uint8_t> bytes, size_t fileBytes) {
  if (!looksLikeSvg(bytes)) return fileBytes;
  // No file held in memory comes near this: the sum cannot overflow.
  const size_t file = std::min(fileBytes, SIZE_MAX / 64);
  const size_t raster = size_t(kSvgRasterLongSide) * size_t(kSvgRasterLongSide) * sizeof(uint32_t);
  return file + file * kSvgBytesPerTextByte + elementCount(bytes) * kSvgBytesPerElement + raster;
}

}  // namespace lumeno
