// The header check of Flash movies; see flash_view.h.  A movie starts with
// "FWS" (plain), "CWS" (zlib) or "ZWS" (LZMA), a version byte and the
// length of the whole movie unpacked, which for a plain movie is the size of
// the file itself.
#include <cstdint>
#include <string_view>

#include "reader_flash/flash_view.h"

namespace Qorin {

bool LooksLikeFlashMovie(std::string_view bytes) {
  if (bytes.size() < 15) return false;  // header, stage rectangle, rate, count, end
  const std::string_view signature = bytes.substr(0, 3);
  if (signature != "FWS" && signature != "CWS" && signature != "ZWS") return false;
  uint32_t length = 0;
  for (int i = 3; i >= 0; --i) length = length << 8 | uint8_t(bytes[size_t(4 + i)]);
  if (signature == "FWS") return length == bytes.size();
  return length >= 8;
}

}  // namespace Qorin
