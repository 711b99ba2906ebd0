// Percent-encoding of texts in the charset a handle was created with.
#include "webbit/url_encoding.h"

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

bool isRequestTargetByte(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~!$&'()*+,;=:@/?%").find(char(c)) != std::string_view::npos;
}

}  // namespace

std::string escapedPath(std::u16string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (unsigned char c : utf16ToUtf8(path)) {
    if (isRequestTargetByte(c)) {
      escaped += char(c);
    } else {
      escaped += '%';
      escaped += kHex[c >> 4];
      escaped += kHex[c & 0x0F];
    }
  }
  return escaped;
}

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
  return percentEncoded(
      bytes, PercentEncoding{.upperCaseDigits = true, .blankAsPlus = false, .keepEscapes = escapes == Escapes::Keep});
}

}  // namespace lumeno::webbit
