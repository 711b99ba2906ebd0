// Percent-decoding of URL, href and query texts; see text.h.
#include <algorithm>

#include "platform/text.h"

namespace lumeno {

std::string percentDecodedBytes(std::u16string_view text, WideUnits wideUnits, bool* cutAtZero) {
  std::string bytes;
  for (size_t i = 0; i < text.size();) {
    const char16_t c = text[i];
    if (c == u'%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 && hexDigitValue(text[i + 2]) >= 0) {
      bytes.push_back(char(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2])));
      i += 3;
    } else if (c < 0x80 || wideUnits == WideUnits::LowByte) {
      bytes.push_back(c == u'+' ? ' ' : char(c & 0xFF));
      ++i;
    } else {
      // A run of wide units is converted as one piece, so surrogate pairs stay together.
      size_t end = i;
      while (end < text.size() && text[end] >= 0x80) ++end;
      bytes += utf16ToUtf8(text.substr(i, end - i));
      i = end;
    }
  }
  const size_t zero = bytes.find('\0');
  if (cutAtZero) *cutAtZero = zero != std::string::npos;
  bytes.resize(std::min(bytes.size(), zero));
  return bytes;
}

}  // namespace lumeno
