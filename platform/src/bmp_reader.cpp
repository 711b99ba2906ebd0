// BMP reading: the Windows bitmap file format, uncompressed only.  Every
// offset and size is checked against the bytes before it is used.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "image_readers.h"
#include "shrunk_surface.h"

namespace lumeno {

namespace {

// Reads an uncompressed BMP in two steps: readBmpLayout turns the headers into a checked layout,
// then readBmp walks the rows by it and hands each to a ShrunkSurface as opaque pixels.
// readBmpSize stops after the first step, so it refuses the same headers as readBmp without
// touching pixels. The little-endian readers here check no bounds; their callers must have done
// so.
uint32_t u16At(std::span<const uint8_t> b, size_t at) { return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8); }
uint32_t u32At(std::span<const uint8_t> b, size_t at) { return u16At(b, at) | (u16At(b, at + 2) << 16); }

// The layout of an uncompressed BMP, read and checked from its headers.
struct BmpLayout {
  int64_t width = 0;
  int64_t height = 0;
  bool topDown = false;
  uint32_t bitsPerPixel = 0;
  uint32_t paletteCount = 0;  // only for 8 bits per pixel and fewer
  size_t paletteStart = 0;
  size_t paletteEntry = 0;
  size_t pixelOffset = 0;
  size_t stride = 0;
};

// Checks every offset and size of the headers against the bytes; nullopt
// for anything readBmp cannot read whole.
std::optional<BmpLayout> readBmpLayout(std::span<const uint8_t> bytes) {
  constexpr size_t kFileHeader = 14;
  // 26 bytes hold the file header and the smallest info header, which covers each field read
  // before the longer header is checked for.
  if (bytes.size() < kFileHeader + 12) return std::nullopt;
  BmpLayout layout;
  layout.pixelOffset = u32At(bytes, 10);
  const uint32_t headerSize = u32At(bytes, kFileHeader);
  if (headerSize == 12) {  // BITMAPCOREHEADER
    layout.width = u16At(bytes, kFileHeader + 4);
    layout.height = u16At(bytes, kFileHeader + 6);
    layout.bitsPerPixel = u16At(bytes, kFileHeader + 10);
    layout.paletteEntry = 3;
  } else if (headerSize >= 40 && bytes.size() >= kFileHeader + 40) {
    // Read as signed, since a negative height marks rows stored top to bottom.
    layout.width = int32_t(u32At(bytes, kFileHeader + 4));
    layout.height = int32_t(u32At(bytes, kFileHeader + 8));
    layout.bitsPerPixel = u16At(bytes, kFileHeader + 14);
    if (u32At(bytes, kFileHeader + 16) != 0) return std::nullopt;  // compressed
    layout.paletteCount = u32At(bytes, kFileHeader + 32);
    layout.paletteEntry = 4;
  } else {
    return std::nullopt;
  }
  layout.topDown = layout.height < 0;
  // The 64-bit height lets even the lowest 32-bit value be negated without overflow.
  if (layout.topDown) layout.height = -layout.height;
  if (!Bitmap::fits(layout.width, layout.height)) return std::nullopt;
  const uint32_t bits = layout.bitsPerPixel;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
  if (bits <= 8) {
    const uint32_t most = 1u << bits;
    // A count of 0 means the full palette, 16 colours at 4 bits; a larger count than the indexes
    // can reach is cut to that, which also bounds readBmp's palette loop.
    layout.paletteCount = layout.paletteCount == 0 ? most : std::min(layout.paletteCount, most);
    layout.paletteStart = kFileHeader + headerSize;
    // Once this holds, readBmp may read the palette entries without further checks.
    if (layout.paletteStart + size_t(layout.paletteCount) * layout.paletteEntry > bytes.size()) return std::nullopt;
  } else {
    layout.paletteCount = 0;  // the header's count means nothing without indexes
  }
  // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // words, so 12 bytes.
  layout.stride = size_t((layout.width * bits + 31) / 32) * 4;
  // The offset is tested first so that the subtraction cannot wrap below zero.
  if (layout.pixelOffset > bytes.size() || layout.stride * size_t(layout.height) > bytes.size() - layout.pixelOffset) {
    return std::nullopt;
  }
  return layout;
}

}  // namespace

std::optional<SIZE> readBmpSize(std::span<const uint8_t> bytes) {
  const auto layout = readBmpLayout(bytes);
  if (!layout) return std::nullopt;
  return SIZE{int32_t(layout->width), int32_t(layout->height)};
}

std::unique_ptr<Bitmap> readBmp(std::span<const uint8_t> bytes, int shrink) {
  const auto layout = readBmpLayout(bytes);
  if (!layout) return nullptr;
  const int64_t width = layout->width;
  const int64_t height = layout->height;
  const uint32_t bitsPerPixel = layout->bitsPerPixel;
  std::vector<uint32_t> palette;
  for (uint32_t i = 0; i < layout->paletteCount; ++i) {
    const size_t at = layout->paletteStart + i * layout->paletteEntry;
    // Entries are stored blue, green, red; a fourth byte, where there is one, is ignored and the
    // colour made opaque.
    palette.push_back(0xFF000000u | (uint32_t(bytes[at + 2]) << 16) | (uint32_t(bytes[at + 1]) << 8) | bytes[at]);
  }

  ShrunkSurface surface(int(width), int(height), shrink, false);
  if (!surface) return nullptr;
  std::vector<uint32_t> row(static_cast<size_t>(width));
  // The rows are read top to bottom, wherever the file keeps them.
  for (int64_t y = 0; y < height; ++y) {
    // In a bottom-up file of 3 rows, y = 0 takes stored row 2, the last one.
    const int64_t stored = layout->topDown ? y : height - 1 - y;
    const uint8_t* from = bytes.data() + layout->pixelOffset + size_t(stored) * layout->stride;
    for (int64_t x = 0; x < width; ++x) {
      uint32_t pixel;
      if (bitsPerPixel <= 8) {
        const uint32_t perByte = 8 / bitsPerPixel;
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0.
        const uint32_t shift = 8 - bitsPerPixel * (1 + uint32_t(x) % perByte);
        const uint32_t index = (from[x / perByte] >> shift) & ((1u << bitsPerPixel) - 1);
        // A palette may be shorter than the index range; an index past its end becomes opaque
        // black.
        pixel = index < palette.size() ? palette[index] : 0xFF000000u;
      } else if (bitsPerPixel == 16) {  // 5-5-5
        const uint32_t v = uint32_t(from[x * 2]) | (uint32_t(from[x * 2 + 1]) << 8);
        // Repeating the top bits in the low ones spreads 0 to 31 over the full 0 to 255: 31 gives
        // 248 | 7 = 255, and 16 gives 128 | 4 = 132.
        const auto expand = [](uint32_t five) { return (five << 3) | (five >> 2); };
        pixel = 0xFF000000u | (expand((v >> 10) & 31) << 16) | (expand((v >> 5) & 31) << 8) | expand(v & 31);
      } else {
        // At 32 bits the fourth byte is skipped, not taken as alpha.
        const uint8_t* p = from + x * (bitsPerPixel / 8);
        pixel = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
      }
      row[size_t(x)] = pixel;
    }
    surface.addRow(int(y), row.data());
  }
  return surface.take();
}

}  // namespace lumeno
