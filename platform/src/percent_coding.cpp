// Percent-encoding and decoding of URL, href and query texts; see text.h.
#include <algorithm>

#include "platform/text.h"

namespace lumeno {

// Converts between UTF-16 URL text and raw bytes. Decoding turns escapes into bytes and a plus
// into a blank, and ends the result at the first zero byte, reporting that through cutAtZero when
// it is given. Encoding works on bytes, so its caller chooses the character encoding beforehand.
std::string percentDecodedBytes(std::u16string_view text, WideUnits wideUnits, bool* cutAtZero) {
  std::string bytes;
  for (size_t i = 0; i < text.size();) {
    const char16_t c = text[i];
    // A percent sign without two hex digits after it falls through and is kept literally.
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
  // Without a zero byte, find gives npos, the largest size_t, so the minimum keeps the full
  // length.
  bytes.resize(std::min(bytes.size(), zero));
  return bytes;
}

namespace {

bool isUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::u16string percentEncoded(std::string_view bytes, PercentEncoding how) {
  const char16_t* digits = how.upperCaseDigits ? u"0123456789ABCDEF" : u"0123456789abcdef";
  std::u16string encoded;
  // The worst case is three units for each byte.
  encoded.reserve(bytes.size() * 3);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (isUnreserved(c)) {
      encoded += char16_t(c);
    } else if (c == ' ' && how.blankAsPlus) {
      // Must come before the general escape, which would write %20.
      encoded += u'+';
    } else if (how.keepEscapes && c == '%' && i + 2 < bytes.size() && isHexDigit(char16_t(bytes[i + 1])) &&
               isHexDigit(char16_t(bytes[i + 2]))) {
      // Copied with its digits' case unchanged, so "%2f" is not escaped again to "%252f"; a lone
      // "%" still becomes "%25".
      encoded.append({u'%', char16_t(bytes[i + 1]), char16_t(bytes[i + 2])});
      i += 2;
    } else {
      // A plain char may be negative from 0x80 up, which would make the shift a negative index. As
      // unsigned, 0xE9 picks digits 14 and 9: "%E9".
      const auto byte = static_cast<unsigned char>(c);
      encoded.append({u'%', digits[byte >> 4], digits[byte & 0x0F]});
    }
  }
  return encoded;
}

}  // namespace lumeno
