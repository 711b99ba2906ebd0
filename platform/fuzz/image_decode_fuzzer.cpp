// Feeds arbitrary bytes to the image decoders and the header-only size
// reader: no input may crash, leak or run away, an image that decodes has
// the size its headers gave, and decoded to fit a box (averaged as it is
// read) it is never smaller than the box nor larger than the image.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span bytes(data, size);
  const auto image = lumeno::decodeImage(bytes);
  const auto headerSize = lumeno::readImageSize(bytes);
  if (image && (!headerSize || headerSize->cx != image->width() || headerSize->cy != image->height())) std::abort();
  if (!headerSize) return 0;
  // A box of a third of the picture, or of one pixel for a picture that small.
  const SIZE box{std::max(1, headerSize->cx / 3), std::max(1, headerSize->cy / 3)};
  const auto fitted = lumeno::decodeImageToFit(bytes, box);
  if (fitted && (fitted->width() > headerSize->cx || fitted->height() > headerSize->cy || fitted->width() < box.cx ||
                 fitted->height() < box.cy)) {
    std::abort();
  }
  return 0;
}
