// Feeds arbitrary bytes, whole and in pieces, to the decoder of messages
// between programs: it must never crash, and where the bytes are split
// must not change what it decides.
#include <cstdint>
#include <cstdlib>

#include "platform/window_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t split = data[0] % size;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  lumeno::WindowMessageDecoder whole, pieces;
  whole.feed(bytes);
  pieces.feed(bytes.substr(0, split));
  pieces.feed(bytes.substr(std::min(split, bytes.size())));
  if (whole.state() != pieces.state()) std::abort();
  if (whole.state() == lumeno::WindowMessageDecoder::State::Complete &&
      (whole.payload() != pieces.payload() || whole.payload().size() > lumeno::kMaxWindowMessagePayload))
    std::abort();
  return 0;
}
