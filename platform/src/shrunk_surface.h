// The surface a row-by-row reader (GIF, BMP) writes into: at the picture's
// size, or at 1/shrink of it with each block of rows averaged as it arrives,
// so a huge picture shown small is never held at its full size.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bitmap.h"
#include "row_shrink.h"

namespace lumeno {

class ShrunkSurface {
 public:
  // A width x height picture whose rows come top to bottom, or in any order
  // (an interlaced one: its sums are then kept for every output row).
  ShrunkSurface(int width, int height, int shrink, bool anyOrder);
  // False when the surface could not be made; nothing may be added then.
  explicit operator bool() const { return surface_ != nullptr; }
  // Row y of the picture: width straight-alpha pixels.  Every row once.
  void addRow(int y, const uint32_t* row);
  std::unique_ptr<Bitmap> take() { return std::move(surface_); }

 private:
  std::unique_ptr<Bitmap> surface_;
  std::vector<uint32_t> scratch_;
  lumeno_shrinker shrinker_{};
  bool shrinking_ = false;
};

}  // namespace lumeno
