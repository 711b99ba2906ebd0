// Base64 text; see base64_text.h.  Decoding is strict: a character outside
// the alphabet, a misplaced "=" or a length that is not a multiple of four
// makes the whole text invalid, so damaged column values read as empty.
#include "cipher/base64_text.h"

#include <vector>

#include "platform/base64.h"

namespace Crypt {

int encodeBase64Text(const uint8_t* bytes, int count, std::u16string& text) {
  if (!bytes || count <= 0) return 0;
  const std::string digits = lumeno::base64Encoded(std::span(bytes, size_t(count)));
  text.assign(digits.begin(), digits.end());
  return int(text.size());
}

int decodeBase64Text(std::u16string_view text, uint8_t* buffer, int bufferSize) {
  if (text.empty() || text.size() % 4 != 0 || !buffer) return 0;
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int padding = 0;
    if (last && text[i + 3] == u'=') padding = text[i + 2] == u'=' ? 2 : 1;
    uint32_t group = 0;
    for (int k = 0; k < 4; ++k) {
      int value = k >= 4 - padding ? 0 : lumeno::base64DigitValue(text[i + k]);
      if (value < 0) return 0;
      group = (group << 6) | uint32_t(value);
    }
    bytes.push_back(uint8_t(group >> 16));
    if (padding < 2) bytes.push_back(uint8_t(group >> 8));
    if (padding < 1) bytes.push_back(uint8_t(group));
  }
  if (bytes.size() > size_t(bufferSize)) return 0;
  std::copy(bytes.begin(), bytes.end(), buffer);
  return int(bytes.size());
}

}  // namespace Crypt
