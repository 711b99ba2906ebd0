// Feeds arbitrary bytes to the image decoders and the header-only size
// reader: no input may crash, leak or run away, and an image that decodes
// has the size its headers gave.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span bytes(data, size);
  const auto image = lumeno::decodeImage(bytes);
  const auto headerSize = lumeno::readImageSize(bytes);
  if (image && (!headerSize || headerSize->cx != image->width() || headerSize->cy != image->height())) std::abort();
  return 0;
}
