// Feeds arbitrary bytes to the movie reader as a movie from a book, and
// the same bytes under each signature so the unpacking paths are reached.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reader_flash/flash_movie_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  volatile int32_t sum = 0;
  for (const char* signature : {"", "FWS", "CWS", "ZWS"}) {
    const auto facts = Qorin::ReadFlashMovie(std::string(signature) + bytes);
    if (facts) sum = sum + facts->totalFrames + int32_t(facts->stoppingFrames.size());
  }
  return 0;
}
