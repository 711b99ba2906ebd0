// The surface of shrunk_surface.h over the shared row shrinker.
#include "shrunk_surface.h"

#include <algorithm>

namespace lumeno {

// Passes picture rows either straight into a full-size bitmap or to the shared row shrinker, which
// fills a smaller one. The constructor picks the path once. Bad arguments leave surface_ null, and
// addRow does not check for that.
ShrunkSurface::ShrunkSurface(int width, int height, int shrink, bool anyOrder) : shrinking_(shrink > 1) {
  if (width <= 0 || height <= 0 || shrink < 1 || uint32_t(shrink) > LUMENO_MAX_SHRINK) return;
  if (!shrinking_) {
    surface_ = Bitmap::create(width, height);
    return;
  }
  const auto w = uint32_t(width), h = uint32_t(height), s = uint32_t(shrink);
  surface_ = Bitmap::create(int(lumeno_shrunk_length(w, s)), int(lumeno_shrunk_length(h, s)));
  if (!surface_) return;
  scratch_.resize(lumeno_shrinker_scratch(w, h, s, anyOrder));
  // The shrinker holds on to these two buffers, so no row may follow take().
  lumeno_shrinker_start(&shrinker_, w, h, s, anyOrder, reinterpret_cast<uint8_t*>(surface_->bits()), scratch_.data());
}

void ShrunkSurface::addRow(int y, const uint32_t* row) {
  if (!shrinking_) {
    if (y >= 0 && y < surface_->height()) std::copy_n(row, surface_->width(), surface_->row(y));
    return;
  }
  if (y >= 0) lumeno_shrinker_add_row(&shrinker_, uint32_t(y), reinterpret_cast<const uint8_t*>(row));
}

}  // namespace lumeno
