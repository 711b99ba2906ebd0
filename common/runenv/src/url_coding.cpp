// URL encoding and decoding; see url_coding.h.
#include "runenv/url_coding.h"

#include "platform/text.h"

namespace lumeno {
namespace {

bool isUnreserved(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' ||
         c == u'.' || c == u'~';
}

// The end of the run of non-ASCII units starting at `start`, converted as one
// piece so surrogate pairs stay together.
size_t endOfNonAscii(std::u16string_view text, size_t start) {
  size_t end = start;
  while (end < text.size() && text[end] >= 0x80) ++end;
  return end;
}

}  // namespace

std::u16string urlEncode(std::u16string_view text) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const char16_t c = text[i];
    if (isUnreserved(c) || c == u' ') {
      out.push_back(c == u' ' ? u'+' : c);
      ++i;
      continue;
    }
    // Characters from U+0080 on, which callers do not pass, go as their UTF-8 bytes.
    const size_t end = c < 0x80 ? i + 1 : endOfNonAscii(text, i);
    for (unsigned char byte : utf16ToUtf8(text.substr(i, end - i))) out += {u'%', kHex[byte >> 4], kHex[byte & 15]};
    i = end;
  }
  return out;
}

std::u16string urlDecode(std::u16string_view text) {
  if (text.find(u'%') == std::u16string_view::npos) return std::u16string(text);
  return utf8ToUtf16(percentDecodedBytes(text, WideUnits::Utf8));
}

}  // namespace lumeno
