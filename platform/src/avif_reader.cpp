// AVIF pictures (libavif) behind decodeImage: the first frame, as straight
// alpha BGRA.  The decoder's own limits refuse a picture larger than any
// surface before it allocates its planes.
#include <avif/avif.h>

#include <climits>
#include <memory>

#include "image_readers.h"

namespace lumeno {
namespace {

struct DecoderDeleter {
  void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};
using Decoder = std::unique_ptr<avifDecoder, DecoderDeleter>;

// A decoder that has read the container's headers, or null.
Decoder parsedDecoder(std::span<const uint8_t> bytes) {
  Decoder decoder(avifDecoderCreate());
  if (!decoder) return nullptr;
  decoder->maxThreads = 1;
  decoder->ignoreExif = AVIF_TRUE;
  decoder->ignoreXMP = AVIF_TRUE;
  decoder->imageDimensionLimit = uint32_t(INT16_MAX);
  if (avifDecoderSetIOMemory(decoder.get(), bytes.data(), bytes.size()) != AVIF_RESULT_OK ||
      avifDecoderParse(decoder.get()) != AVIF_RESULT_OK)
    return nullptr;
  if (!Bitmap::fits(int64_t(decoder->image->width), int64_t(decoder->image->height))) return nullptr;
  return decoder;
}

}  // namespace

bool looksLikeAvif(std::span<const uint8_t> bytes) {
  const avifROData data{bytes.data(), bytes.size()};
  return avifPeekCompatibleFileType(&data);
}

std::optional<SIZE> readAvifSize(std::span<const uint8_t> bytes) {
  Decoder decoder = parsedDecoder(bytes);
  if (!decoder) return std::nullopt;
  return SIZE{int32_t(decoder->image->width), int32_t(decoder->image->height)};
}

std::unique_ptr<Bitmap> readAvif(std::span<const uint8_t> bytes) {
  Decoder decoder = parsedDecoder(bytes);
  if (!decoder || avifDecoderNextImage(decoder.get()) != AVIF_RESULT_OK) return nullptr;
  auto bitmap = Bitmap::create(int(decoder->image->width), int(decoder->image->height));
  if (!bitmap) return nullptr;
  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, decoder->image);
  rgb.format = AVIF_RGB_FORMAT_BGRA;
  rgb.depth = 8;
  rgb.pixels = reinterpret_cast<uint8_t*>(bitmap->bits());
  rgb.rowBytes = uint32_t(bitmap->stride());
  if (avifImageYUVToRGB(decoder->image, &rgb) != AVIF_RESULT_OK) return nullptr;
  return bitmap;
}

}  // namespace lumeno
