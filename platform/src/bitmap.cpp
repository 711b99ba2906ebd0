// The pixel surface: allocation within the size limits.
#include "platform/bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/huge_pages.h"

namespace lumeno {

// Makes a pixel surface and frees it again, with the block's size choosing the allocator. The size
// is kept in the deleter because both ends must choose alike: a mapped block must not reach
// free(), nor a calloc block the unmapping.
std::unique_ptr<Bitmap> Bitmap::create(int width, int height) {
  if (!fits(width, height)) return nullptr;
  const size_t bytes = size_t(width) * size_t(height) * sizeof(uint32_t);
  void* block = bytes >= kHugePageBytes ? mapHugePageBlock(bytes) : std::calloc(bytes, 1);
  Pixels pixels(static_cast<uint32_t*>(block), FreePixels{bytes});
  if (!pixels) return nullptr;
  return std::unique_ptr<Bitmap>(new (std::nothrow) Bitmap(width, height, std::move(pixels)));
}

void Bitmap::FreePixels::operator()(uint32_t* pixels) const {
  if (bytes >= kHugePageBytes)
    unmapHugePageBlock(pixels, bytes);
  else
    std::free(pixels);
}

uint32_t Bitmap::pixel(int x, int y) const {
  // Outside the surface reads as 0, so callers may probe past the edges.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return row(y)[x];
}

void Bitmap::fill(uint32_t argb) { std::fill_n(pixels_.get(), size_t(width_) * size_t(height_), argb); }

}  // namespace lumeno
