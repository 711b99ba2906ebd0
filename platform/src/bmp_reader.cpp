// BMP reading: the Windows bitmap file format, uncompressed only.  Every
// offset and size is checked against the bytes before it is used.
#include <algorithm>
#include <cstring>
#include <vector>

#include "image_readers.h"

namespace lumeno {

namespace {

uint32_t u16At(std::span<const uint8_t> b, size_t at) { return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8); }
uint32_t u32At(std::span<const uint8_t> b, size_t at) { return u16At(b, at) | (u16At(b, at + 2) << 16); }

}  // namespace

std::unique_ptr<Bitmap> readBmp(std::span<const uint8_t> bytes) {
  constexpr size_t kFileHeader = 14;
  if (bytes.size() < kFileHeader + 12) return nullptr;
  const uint32_t pixelOffset = u32At(bytes, 10);
  const uint32_t headerSize = u32At(bytes, kFileHeader);
  int64_t width, height;
  uint32_t bitsPerPixel, paletteCount = 0;
  size_t paletteEntry;
  if (headerSize == 12) {  // BITMAPCOREHEADER
    width = u16At(bytes, kFileHeader + 4);
    height = u16At(bytes, kFileHeader + 6);
    bitsPerPixel = u16At(bytes, kFileHeader + 10);
    paletteEntry = 3;
  } else if (headerSize >= 40 && bytes.size() >= kFileHeader + 40) {
    width = int32_t(u32At(bytes, kFileHeader + 4));
    height = int32_t(u32At(bytes, kFileHeader + 8));
    bitsPerPixel = u16At(bytes, kFileHeader + 14);
    if (u32At(bytes, kFileHeader + 16) != 0) return nullptr;  // compressed
    paletteCount = u32At(bytes, kFileHeader + 32);
    paletteEntry = 4;
  } else {
    return nullptr;
  }
  const bool topDown = height < 0;
  height = topDown ? -height : height;
  if (width <= 0 || height <= 0 || width > Bitmap::kMaxSide || height > Bitmap::kMaxSide) return nullptr;
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 &&
      bitsPerPixel != 32) {
    return nullptr;
  }

  std::vector<uint32_t> palette;
  if (bitsPerPixel <= 8) {
    const uint32_t most = 1u << bitsPerPixel;
    paletteCount = paletteCount == 0 ? most : std::min(paletteCount, most);
    const size_t paletteStart = kFileHeader + headerSize;
    if (paletteStart + size_t(paletteCount) * paletteEntry > bytes.size()) return nullptr;
    for (uint32_t i = 0; i < paletteCount; ++i) {
      const size_t at = paletteStart + i * paletteEntry;
      palette.push_back(0xFF000000u | (uint32_t(bytes[at + 2]) << 16) | (uint32_t(bytes[at + 1]) << 8) | bytes[at]);
    }
  }

  const size_t stride = size_t((width * bitsPerPixel + 31) / 32) * 4;
  if (pixelOffset > bytes.size() || stride * size_t(height) > bytes.size() - pixelOffset) return nullptr;
  auto surface = Bitmap::create(int(width), int(height));
  if (!surface) return nullptr;

  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* from = bytes.data() + pixelOffset + size_t(y) * stride;
    uint32_t* to = surface->row(int(topDown ? y : height - 1 - y));
    for (int64_t x = 0; x < width; ++x) {
      uint32_t pixel;
      if (bitsPerPixel <= 8) {
        const uint32_t perByte = 8 / bitsPerPixel;
        const uint32_t shift = 8 - bitsPerPixel * (1 + uint32_t(x) % perByte);
        const uint32_t index = (from[x / perByte] >> shift) & ((1u << bitsPerPixel) - 1);
        pixel = index < palette.size() ? palette[index] : 0xFF000000u;
      } else if (bitsPerPixel == 16) {  // 5-5-5
        const uint32_t v = uint32_t(from[x * 2]) | (uint32_t(from[x * 2 + 1]) << 8);
        const auto expand = [](uint32_t five) { return (five << 3) | (five >> 2); };
        pixel = 0xFF000000u | (expand((v >> 10) & 31) << 16) | (expand((v >> 5) & 31) << 8) | expand(v & 31);
      } else {
        const uint8_t* p = from + x * (bitsPerPixel / 8);
        pixel = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
      }
      to[x] = pixel;
    }
  }
  return surface;
}

}  // namespace lumeno
