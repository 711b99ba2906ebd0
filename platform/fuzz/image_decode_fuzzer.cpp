// Feeds arbitrary bytes to the image decoders: no input may crash, leak or
// run away.
#include <cstddef>
#include <cstdint>

#include "platform/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumeno::decodeImage(std::span(data, size));
  return 0;
}
