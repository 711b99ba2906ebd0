// URL encoding and decoding; see url_coding.h.
#include "runenv/url_coding.h"

#include "platform/text.h"

namespace lumeno {

std::u16string urlEncode(std::u16string_view text) {
  return percentEncoded(utf16ToUtf8(text),
                        PercentEncoding{.upperCaseDigits = false, .blankAsPlus = true, .keepEscapes = false});
}

std::u16string urlDecode(std::u16string_view text) {
  if (text.find(u'%') == std::u16string_view::npos) return std::u16string(text);
  return utf8ToUtf16(percentDecodedBytes(text, WideUnits::Utf8));
}

}  // namespace lumeno
