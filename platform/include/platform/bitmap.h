// A 32-bit pixel surface: premultiplied BGRA, rows top-down without padding.
//
// The memory layout is that of a 32-bpp Windows DIB and of Qt's
// QImage::Format_ARGB32_Premultiplied, so a program shows a page with
// QImage(bits(), width(), height(), stride(), Format_ARGB32_Premultiplied)
// and no copy.  Every drawing target and every decoded image is one of these.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/types.h"

namespace lumeno {

class Bitmap {
 public:
  // Surfaces past this many pixels are refused (256 MB of pixels), so a
  // hostile image size cannot exhaust memory.
  static constexpr int64_t kMaxPixels = int64_t(1) << 26;
  static constexpr int kMaxSide = 32768;

  // Whether a surface of this size is within the limits (sides positive).
  static bool fits(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
  }

  // A new surface of transparent black; null when a side is not positive,
  // the size is over the limits or memory runs out.
  static std::unique_ptr<Bitmap> create(int width, int height);

  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // Bytes from one row to the next.
  int stride() const { return width_ * 4; }
  uint32_t* bits() { return pixels_.get(); }
  const uint32_t* bits() const { return pixels_.get(); }
  uint32_t* row(int y) { return pixels_.get() + int64_t(y) * width_; }
  const uint32_t* row(int y) const { return pixels_.get() + int64_t(y) * width_; }
  // The pixel as 0xAARRGGBB (premultiplied); 0 outside the surface.
  uint32_t pixel(int x, int y) const;
  // Every pixel set to one value.
  void fill(uint32_t argb);

 private:
  // Fresh zero pages: refusing or failing a big decode never writes the
  // whole allocation.  Surfaces of a huge page and more have a mapping of
  // their own on huge pages (a page surface is written whole at once).
  struct FreePixels {
    size_t bytes = 0;
    void operator()(uint32_t* pixels) const;
  };
  using Pixels = std::unique_ptr<uint32_t[], FreePixels>;
  Bitmap(int width, int height, Pixels pixels) : width_(width), height_(height), pixels_(std::move(pixels)) {}
  int width_;
  int height_;
  Pixels pixels_;
};

// An opaque pixel of a COLORREF (0x00BBGGRR becomes 0xFFRRGGBB).
constexpr uint32_t pixelOf(COLORREF color) {
  return 0xFF000000u | (uint32_t(GetRValue(color)) << 16) | (uint32_t(GetGValue(color)) << 8) | GetBValue(color);
}
// The COLORREF of a pixel's colour channels (alpha dropped).
constexpr COLORREF colorOf(uint32_t argb) { return RGB(uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)); }

}  // namespace lumeno
