// Percent-encoding of texts in the charset a handle was created with.
#include "url_encoding.h"

#include "platform/text.h"

namespace lumeno::webbit {
namespace {

enum class CharsetBytes { None, Utf8, Cp949 };

CharsetBytes charsetBytes(std::u16string_view charset) {
  std::u16string normalised;
  for (char16_t c : trim(charset)) {
    if (c != u'-' && c != u'_') normalised += asciiToLower(c);
  }
  if (normalised.find(u"utf8") != std::u16string::npos) return CharsetBytes::Utf8;
  if (normalised.find(u"euckr") != std::u16string::npos) return CharsetBytes::Cp949;
  return CharsetBytes::None;
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool isUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::u16string urlEncode(std::u16string_view text, std::u16string_view charset, Escapes escapes) {
  std::string bytes;
  switch (charsetBytes(charset)) {
    case CharsetBytes::Utf8:
      bytes = utf16ToUtf8(text);
      break;
    case CharsetBytes::Cp949:
      bytes = utf16ToCp949(text);
      break;
    case CharsetBytes::None:
      return {};
  }
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string encoded;
  encoded.reserve(bytes.size() * 3);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (isUnreserved(c)) {
      encoded += char16_t(c);
    } else if (escapes == Escapes::Keep && c == '%' && i + 2 < bytes.size() && isHexDigit(bytes[i + 1]) &&
               isHexDigit(bytes[i + 2])) {
      encoded.append({u'%', char16_t(bytes[i + 1]), char16_t(bytes[i + 2])});
      i += 2;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      encoded.append({u'%', kHex[byte >> 4], kHex[byte & 0x0F]});
    }
  }
  return encoded;
}

}  // namespace lumeno::webbit
