// Unit-by-unit case mapping for text-transform.  The tables cover the
// letters whose case partner is one other unit, in the alphabets books
// mostly use: ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic (with its
// U+0400 row) and the full-width Latin letters.  Staying within one unit
// keeps a transformed text's length, and with it the object indexes that
// reading positions and notes store; so letters without such a partner (ß,
// İ, ı, ĸ, ŉ, ſ, and ÿ, whose capital lies outside Latin-1) stay as written.
// Machine texts use platform/text.h's ASCII-only functions instead.
#include "text_case.h"

namespace Qorin {

char16_t lowerUnit(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
      (c >= 0x410 && c <= 0x42F))
    return char16_t(c + 32);
  if (c >= 0x400 && c <= 0x40F) return char16_t(c + 80);
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x178 && c != 0x17F) {
    // Latin Extended-A pairs upper/lower on even/odd code points, except the
    // stretch from U+0139 to U+0148 and from U+0179 on, which pair odd/even.
    bool oddUpper = (c >= 0x139 && c <= 0x148) || c >= 0x179;
    if ((c % 2 == 1) == oddUpper) return char16_t(c + 1);
    return c;
  }
  if (c >= 0xFF21 && c <= 0xFF3A) return char16_t(c + 32);
  return c;
}

char16_t upperUnit(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
      (c >= 0x430 && c <= 0x44F))
    return char16_t(c - 32);
  if (c >= 0x450 && c <= 0x45F) return char16_t(c - 80);
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x178 && c != 0x17F) {
    bool oddUpper = (c >= 0x139 && c <= 0x148) || c >= 0x179;
    if ((c % 2 == 0) == oddUpper) return char16_t(c - 1);
    return c;
  }
  if (c >= 0xFF41 && c <= 0xFF5A) return char16_t(c - 32);
  return c;
}

std::u16string lowered(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& c : result) c = lowerUnit(c);
  return result;
}

std::u16string uppered(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& c : result) c = upperUnit(c);
  return result;
}

}  // namespace Qorin
