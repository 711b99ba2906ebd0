// libLumenoAvif.so: AVIF pictures through libavif behind the table of
// avif_functions.h.
#include <avif/avif.h>

#include <climits>

#include "avif_functions.h"
#include "platform/export.h"

namespace lumeno {
namespace {

// Wraps a libavif decoder as an opaque AvifPicture and offers the calls on it through one table. A
// picture starts in openPicture, which parses its headers; after that its size can be read and its
// frame decoded, and closePicture ends it. All of them share the one decoder behind the pointer,
// so none may be used after the close.
avifDecoder* decoderOf(AvifPicture* picture) { return reinterpret_cast<avifDecoder*>(picture); }

AvifPicture* openPicture(const uint8_t* bytes, size_t byteCount) {
  avifDecoder* decoder = avifDecoderCreate();
  if (!decoder) return nullptr;
  decoder->maxThreads = 1;
  decoder->ignoreExif = AVIF_TRUE;
  decoder->ignoreXMP = AVIF_TRUE;
  decoder->imageDimensionLimit = uint32_t(INT16_MAX);
  if (avifDecoderSetIOMemory(decoder, bytes, byteCount) != AVIF_RESULT_OK ||
      avifDecoderParse(decoder) != AVIF_RESULT_OK) {
    // A failed open frees its own decoder, so a caller has nothing to close after null.
    avifDecoderDestroy(decoder);
    return nullptr;
  }
  return reinterpret_cast<AvifPicture*>(decoder);
}

void pictureSize(AvifPicture* picture, uint32_t* width, uint32_t* height) {
  *width = decoderOf(picture)->image->width;
  *height = decoderOf(picture)->image->height;
}

bool decodePicture(AvifPicture* picture, uint32_t* pixels, int stride) {
  avifDecoder* decoder = decoderOf(picture);
  // Moves the decoder on by one frame: the first call on a picture gives its first frame.
  if (avifDecoderNextImage(decoder) != AVIF_RESULT_OK) return false;
  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, decoder->image);
  rgb.format = AVIF_RGB_FORMAT_BGRA;
  rgb.depth = 8;
  rgb.pixels = reinterpret_cast<uint8_t*>(pixels);
  rgb.rowBytes = uint32_t(stride);
  return avifImageYUVToRGB(decoder->image, &rgb) == AVIF_RESULT_OK;
}

void closePicture(AvifPicture* picture) { avifDecoderDestroy(decoderOf(picture)); }

}  // namespace
}  // namespace lumeno

LUMENO_API const lumeno::AvifFunctions* LumenoAvif_functions() {
  static const lumeno::AvifFunctions functions{&lumeno::openPicture, &lumeno::pictureSize, &lumeno::decodePicture,
                                               &lumeno::closePicture};
  return &functions;
}
