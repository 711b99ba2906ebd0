// Copies, stretches and blends between surfaces.  BitBlt and TransparentBlt
// are plain loops; StretchBlt and AlphaBlend go through pixman, whose
// a8r8g8b8 format is our premultiplied BGRA in memory.
#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "device_context_log.h"
#include "platform/device_context.h"

namespace lumeno {

namespace {

// Holds one pixman reference and drops it on every way out of composite. Null is allowed, for a
// failed creation or an unused mask. Copying one would drop the same reference twice.
struct PixmanImage {
  pixman_image_t* image;
  ~PixmanImage() {
    if (image) pixman_image_unref(image);
  }
};

std::string blitText(const char* name, const RECT& target, const RECT& source) {
  return std::string(name) + " " + rectText(target) + " <- " + rectText(source);
}

int width(const RECT& r) { return r.right - r.left; }
int height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

// The source rectangle must be non-empty and wholly inside the source. The blits refuse any other
// instead of cutting it down, which is what lets their loops read rows without checks of their
// own.
bool DeviceContext::sourceRectValid(const Bitmap& source, const RECT& rect) const {
  return rect.left >= 0 && rect.top >= 0 && rect.right <= source.width() && rect.bottom <= source.height() &&
         rect.left < rect.right && rect.top < rect.bottom;
}

// Copies pixels unscaled, alpha included. False means bad arguments; an empty size, a missing
// target bitmap or a target outside the clip is success with nothing drawn.
bool DeviceContext::bitBlt(int x, int y, int w, int h, const Bitmap& source, int sourceX, int sourceY) {
  const RECT sourceRect{sourceX, sourceY, sourceX + w, sourceY + h};
  if (recording_) record(blitText("bitBlt", RECT{x, y, x + w, y + h}, sourceRect));
  if (w < 0 || h < 0) return false;
  if (w == 0 || h == 0) return true;
  if (!sourceRectValid(source, sourceRect)) return false;
  if (!bitmap_) return true;
  const RECT box = clipBox();
  const int left = std::max(x, box.left), right = std::min(x + w, box.right);
  const int top = std::max(y, box.top), bottom = std::min(y + h, box.bottom);
  if (left >= right) return true;
  // Source and target may be one surface: walk rows against the direction
  // of the move and copy each row with memmove.
  const bool upwards = &source == bitmap_ && sourceY < y;
  for (int i = 0; i < bottom - top; ++i) {
    const int row = upwards ? bottom - 1 - i : top + i;
    // Clipping moves the target's start, so the source start moves by the same amount: row - y
    // rows down and left - x pixels across.
    const uint32_t* from = source.row(sourceY + row - y) + sourceX + (left - x);
    std::memmove(bitmap_->row(row) + left, from, size_t(right - left) * 4);
  }
  return true;
}

// A source context without a bitmap fails here, before anything is logged.
bool DeviceContext::bitBlt(int x, int y, int w, int h, const DeviceContext& source, int sourceX, int sourceY) {
  return source.bitmap_ && bitBlt(x, y, w, h, *source.bitmap_, sourceX, sourceY);
}

// The common path of stretchBlt and alphaBlend. It wraps both surfaces as pixman images, sets the
// clip on the target, adds scaling and a constant-alpha mask where needed, and composites once.
// The target rectangle goes to pixman unclipped, so clipping does not shift the scaling.
bool DeviceContext::composite(const RECT& target, const Bitmap& source, const RECT& sourceRect, bool blend,
                              uint8_t alpha, bool sourceAlpha) {
  if (width(target) < 0 || height(target) < 0 || !sourceRectValid(source, sourceRect)) return false;
  if (!bitmap_ || width(target) == 0 || height(target) == 0) return true;
  const RECT box = clipBox();
  if (box.left >= box.right || box.top >= box.bottom) return true;
  // pixman writes only inside the target, so a target wholly outside the
  // clip changes nothing; a clipped redraw skips most of its glyphs here.
  if (target.right <= box.left || target.left >= box.right || target.bottom <= box.top || target.top >= box.bottom)
    return true;

  // pixman never writes through a source image, so the const_cast is safe.
  auto* sourceBits = const_cast<uint32_t*>(source.row(sourceRect.top) + sourceRect.left);
  // The x8 format makes pixman take every source pixel as opaque, whatever its top byte holds. A
  // plain copy keeps the a8 format so that alpha is carried over.
  const pixman_format_code_t sourceFormat = (!blend || sourceAlpha) ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8;
  // The image starts at the corner of sourceRect but keeps the stride of the whole bitmap, so
  // pixman sees the rectangle alone and its coordinates begin at 0,0.
  PixmanImage from{
      pixman_image_create_bits(sourceFormat, width(sourceRect), height(sourceRect), sourceBits, source.stride())};
  PixmanImage to{pixman_image_create_bits(PIXMAN_a8r8g8b8, bitmap_->width(), bitmap_->height(), bitmap_->bits(),
                                          bitmap_->stride())};
  if (!from.image || !to.image) return false;

  pixman_region32_t clip;
  pixman_region32_init_rect(&clip, box.left, box.top, unsigned(width(box)), unsigned(height(box)));
  pixman_image_set_clip_region32(to.image, &clip);
  // Setting the clip copied the region, so the local one can be released at once.
  pixman_region32_fini(&clip);

  const bool scaled = width(sourceRect) != width(target) || height(sourceRect) != height(target);
  if (scaled) {
    pixman_transform_t transform;
    // The transform maps target to source, hence source size over target size: shrinking 100
    // pixels to 50 gives a factor of 2.
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(double(width(sourceRect)) / width(target)),
                                pixman_double_to_fixed(double(height(sourceRect)) / height(target)));
    pixman_image_set_transform(from.image, &transform);
    pixman_image_set_filter(from.image, stretchMode_ == HALFTONE ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST,
                            nullptr, 0);
    // Filtering near the border can sample outside the image. Repeating the edge pixels keeps
    // transparency from bleeding in there.
    pixman_image_set_repeat(from.image, PIXMAN_REPEAT_PAD);
  }

  PixmanImage mask{nullptr};
  if (blend && alpha != 255) {
    // Spreads 8 bits over pixman's 16: 255 would become 65535 and 128 becomes 32896. Only the
    // alpha of the mask matters, so its colour is left zero.
    const pixman_color_t color{0, 0, 0, uint16_t(alpha * 257)};
    mask.image = pixman_image_create_solid_fill(&color);
    if (!mask.image) return false;
  }
  // SRC replaces the target's pixels, alpha included; OVER blends the source, scaled by the mask
  // if there is one, onto them.
  pixman_image_composite32(blend ? PIXMAN_OP_OVER : PIXMAN_OP_SRC, from.image, mask.image, to.image, 0, 0, 0, 0,
                           target.left, target.top, width(target), height(target));
  return true;
}

bool DeviceContext::stretchBlt(const RECT& target, const Bitmap& source, const RECT& sourceRect) {
  if (recording_) record(blitText("stretchBlt", target, sourceRect));
  return composite(target, source, sourceRect, false, 255, true);
}

bool DeviceContext::stretchBlt(const RECT& target, const DeviceContext& source, const RECT& sourceRect) {
  return source.bitmap_ && stretchBlt(target, *source.bitmap_, sourceRect);
}

bool DeviceContext::alphaBlend(const RECT& target, const Bitmap& source, const RECT& sourceRect, BLENDFUNCTION blend) {
  if (recording_) {
    record(blitText("alphaBlend", target, sourceRect) + " alpha " + std::to_string(blend.SourceConstantAlpha) +
           (blend.AlphaFormat & AC_SRC_ALPHA ? " perPixel" : ""));
  }
  // Any other operation is refused, though the call has already been logged.
  if (blend.BlendOp != AC_SRC_OVER) return false;
  return composite(target, source, sourceRect, true, blend.SourceConstantAlpha, blend.AlphaFormat & AC_SRC_ALPHA);
}

bool DeviceContext::alphaBlend(const RECT& target, const DeviceContext& source, const RECT& sourceRect,
                               BLENDFUNCTION blend) {
  return source.bitmap_ && alphaBlend(target, *source.bitmap_, sourceRect, blend);
}

// Nearest-pixel copy that leaves the target alone wherever the source has the key colour. Scaling
// is done by hand here, so stretchMode_ has no effect.
bool DeviceContext::transparentBlt(const RECT& target, const Bitmap& source, const RECT& sourceRect, COLORREF key) {
  if (recording_) record(blitText("transparentBlt", target, sourceRect) + " key " + colorText(key));
  if (width(target) < 0 || height(target) < 0 || !sourceRectValid(source, sourceRect)) return false;
  if (!bitmap_) return true;
  const RECT box = clipBox();
  const int left = std::max(target.left, box.left), right = std::min(target.right, box.right);
  const int top = std::max(target.top, box.top), bottom = std::min(target.bottom, box.bottom);
  // Colours are compared without their alpha byte, so a key pixel matches whatever its alpha.
  const uint32_t keyPixel = pixelOf(key) & 0xFFFFFF;
  for (int y = top; y < bottom; ++y) {
    // Measured from the unclipped target, so a partial redraw picks the same source pixels as a
    // full one. An empty target never gets as far as dividing by its zero size, as the loops do
    // not run.
    const int sourceY = sourceRect.top + int(int64_t(y - target.top) * height(sourceRect) / height(target));
    const uint32_t* from = source.row(sourceY);
    uint32_t* to = bitmap_->row(y);
    for (int x = left; x < right; ++x) {
      // Rounds down: 10 source pixels on 4 target pixels read columns 0, 2, 5 and 7. The 64-bit
      // product keeps large sizes from overflowing.
      const int sourceX = sourceRect.left + int(int64_t(x - target.left) * width(sourceRect) / width(target));
      const uint32_t pixel = from[sourceX];
      // Copied pixels are made opaque, whatever alpha the source held.
      if ((pixel & 0xFFFFFF) != keyPixel) to[x] = pixel | 0xFF000000u;
    }
  }
  return true;
}

bool DeviceContext::transparentBlt(const RECT& target, const DeviceContext& source, const RECT& sourceRect,
                                   COLORREF key) {
  return source.bitmap_ && transparentBlt(target, *source.bitmap_, sourceRect, key);
}

}  // namespace lumeno
