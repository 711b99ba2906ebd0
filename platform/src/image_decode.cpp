// Picks the decoder by the leading bytes and premultiplies what the C
// decoders (PNG, JPEG) and the GIF, BMP, WebP and AVIF readers produce.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <new>

#include "image_codecs_c.h"
#include "image_readers.h"
#include "platform/image_codec.h"
#include "row_shrink.h"

namespace lumeno {

namespace {

// The allocation callback of the C decoders: makes the surface they write
// into.  It must not throw across the C frames.
uint8_t* allocateSurface(void* context, int width, int height) noexcept {
  auto* surface = static_cast<std::unique_ptr<Bitmap>*>(context);
  *surface = Bitmap::create(width, height);
  return *surface ? reinterpret_cast<uint8_t*>((*surface)->bits()) : nullptr;
}

// The allocation callback that only notes the size and refuses it, so the C
// decoders stop right after reading their headers.
uint8_t* noteSize(void* context, int width, int height) noexcept {
  auto* size = static_cast<std::optional<SIZE>*>(context);
  // A size that does not fit leaves the optional empty, which readImageSize passes on as failure.
  if (Bitmap::fits(width, height)) *size = SIZE{width, height};
  return nullptr;
}

// The cast to uint8_t matters where char is signed: there '\x89' is negative and would never equal
// the byte 0x89.
bool startsWith(std::span<const uint8_t> bytes, std::string_view magic) {
  return bytes.size() >= magic.size() &&
         std::equal(magic.begin(), magic.end(), bytes.begin(), [](char a, uint8_t b) { return uint8_t(a) == b; });
}

bool isWebp(std::span<const uint8_t> bytes) {
  // RIFF also wraps other formats, so the tag after the four length bytes decides. The size check
  // must come before subspan(8), which needs at least 8 bytes.
  return startsWith(bytes, "RIFF") && bytes.size() >= 12 && startsWith(bytes.subspan(8), "WEBP");
}

}  // namespace

// Works in place and must run just once per surface, as a second pass would darken translucent
// pixels. Division rounds down: a channel of 200 at alpha 128 gives 25600 / 255 = 100. Alpha 0
// clears the whole pixel, and opaque pixels are skipped because they would come out unchanged.
void premultiply(Bitmap& bitmap) {
  uint32_t* pixel = bitmap.bits();
  const size_t count = size_t(bitmap.width()) * size_t(bitmap.height());
  for (size_t i = 0; i < count; ++i) {
    const uint32_t a = pixel[i] >> 24;
    if (a == 255) continue;
    const uint32_t r = ((pixel[i] >> 16) & 0xFF) * a / 255;
    const uint32_t g = ((pixel[i] >> 8) & 0xFF) * a / 255;
    const uint32_t b = (pixel[i] & 0xFF) * a / 255;
    pixel[i] = (a << 24) | (r << 16) | (g << 8) | b;
  }
}

bool isSvgImage(std::span<const uint8_t> bytes) { return looksLikeSvg(bytes); }

namespace {

// The C decoders create the surface through allocateSurface and may still fail afterwards, so
// their answer is kept in `decoded` beside the pointer. WebP, AVIF and SVG take no shrink factor
// and may come back larger than asked.
std::unique_ptr<Bitmap> decodeShrunk(std::span<const uint8_t> bytes, int shrink) {
  std::unique_ptr<Bitmap> surface;
  bool decoded = false;
  if (startsWith(bytes, "\x89PNG")) {
    decoded = lumeno_png_decode(bytes.data(), bytes.size(), shrink, allocateSurface, &surface);
  } else if (startsWith(bytes, "\xFF\xD8")) {
    decoded = lumeno_jpeg_decode(bytes.data(), bytes.size(), shrink, allocateSurface, &surface);
  } else if (startsWith(bytes, "GIF8")) {
    surface = readGif(bytes, shrink);
    decoded = surface != nullptr;
  } else if (startsWith(bytes, "BM")) {
    surface = readBmp(bytes, shrink);
    decoded = surface != nullptr;
  } else if (isWebp(bytes)) {
    surface = readWebp(bytes);
    decoded = surface != nullptr;
  } else if (looksLikeAvif(bytes)) {
    surface = readAvif(bytes);
    decoded = surface != nullptr;
  } else if (looksLikeSvg(bytes)) {
    // Returns early because SVG surfaces are already premultiplied.
    return readSvg(bytes);
  }
  if (!decoded || !surface) return nullptr;
  premultiply(*surface);
  return surface;
}

}  // namespace

std::unique_ptr<Bitmap> decodeImage(std::span<const uint8_t> bytes) { return decodeShrunk(bytes, 1); }

std::unique_ptr<Bitmap> decodeImageToFit(std::span<const uint8_t> bytes, SIZE box) {
  const std::optional<SIZE> size = readImageSize(bytes);
  if (!size) return nullptr;
  int shrink = 1;
  // The smaller ratio keeps the result covering the box on both sides: 4000x3000 for a 1000x500
  // box gives min(4, 6) = 4, so about 1000x750. An image smaller than the box gives ratio 0,
  // raised to 1. The result is not scaled to the exact box.
  if (box.cx > 0 && box.cy > 0) shrink = std::max(1, std::min(size->cx / box.cx, size->cy / box.cy));
  shrink = std::min(shrink, int(LUMENO_MAX_SHRINK));
  return decodeShrunk(bytes, shrink);
}

// The answers of the C decoders are ignored here: noteSize refuses the allocation, so they report
// failure even when the size was found. Only `size` tells the outcome, and it stays empty for
// unrecognised bytes.
std::optional<SIZE> readImageSize(std::span<const uint8_t> bytes) {
  std::optional<SIZE> size;
  if (startsWith(bytes, "\x89PNG")) {
    lumeno_png_decode(bytes.data(), bytes.size(), 1, noteSize, &size);
  } else if (startsWith(bytes, "\xFF\xD8")) {
    lumeno_jpeg_decode(bytes.data(), bytes.size(), 1, noteSize, &size);
  } else if (startsWith(bytes, "GIF8")) {
    size = readGifSize(bytes);
  } else if (startsWith(bytes, "BM")) {
    size = readBmpSize(bytes);
  } else if (isWebp(bytes)) {
    size = readWebpSize(bytes);
  } else if (looksLikeAvif(bytes)) {
    size = readAvifSize(bytes);
  } else if (looksLikeSvg(bytes)) {
    size = readSvgSize(bytes);
  }
  return size;
}

// Reads the whole file into memory and decodes it at full size; a file that cannot be opened gives
// null, just like one that cannot be decoded.
std::unique_ptr<Bitmap> decodeImageFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return nullptr;
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return decodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace lumeno
