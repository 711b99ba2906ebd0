// See data_url.h.  The data's percent escapes are decoded here rather than
// by the form decoder of text.h: in a data: URL "+" is itself (a base64
// digit) and a zero byte is data, not an end.
#include "platform/data_url.h"

#include "platform/base64.h"
#include "platform/text.h"

namespace lumeno {
namespace {

// Gathers six bits per digit and emits three bytes for each full group of four; what is left at
// the end gives one or two bytes more. Whitespace is skipped and padding may be missing, but a
// digit after "=" refuses the text, as does a result longer than maxBytes.
std::optional<std::string> base64Decoded(std::u16string_view text, size_t maxBytes) {
  std::string bytes;
  uint32_t bits = 0;
  int held = 0;
  bool padded = false;
  for (char16_t c : text) {
    if (isAsciiSpace(c)) continue;
    if (c == u'=') {
      padded = true;
      continue;
    }
    const int value = base64DigitValue(c);
    if (value < 0 || padded) return std::nullopt;
    bits = bits << 6 | uint32_t(value);
    if (++held == 4) {
      if (bytes.size() + 3 > maxBytes) return std::nullopt;
      bytes += char(bits >> 16);
      bytes += char(bits >> 8);
      bytes += char(bits);
      bits = 0;
      held = 0;
    }
  }
  // One spare digit holds six bits, too few for a byte. Two hold 12 bits and give one byte, three
  // hold 18 and give two: "TWE=" leaves 79236 in bits, and the shifts by 10 and 2 give 77 and 97,
  // "Ma".
  if (held == 1) return std::nullopt;
  if (bytes.size() + size_t(held > 0 ? held - 1 : 0) > maxBytes) return std::nullopt;
  if (held == 2) bytes += char(bits >> 4);
  if (held == 3) {
    bytes += char(bits >> 10);
    bytes += char(bits >> 2);
  }
  return bytes;
}

std::optional<std::string> percentDecoded(std::u16string_view text, size_t maxBytes) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (bytes.size() >= maxBytes) return std::nullopt;
    // A "%" without two hex digits after it fails this test and stays in the data as written.
    if (text[i] == u'%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2])) {
      bytes += char(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
      i += 2;
    } else if (text[i] < 0x80) {
      bytes += char(text[i]);
    } else {
      // A high surrogate takes the next unit with it, since the halves of a pair converted apart
      // would lose the character.
      const size_t width = (i + 1 < text.size() && text[i] >= 0xD800 && text[i] <= 0xDBFF) ? 2 : 1;
      bytes += utf16ToUtf8(text.substr(i, width));
      i += width - 1;
    }
  }
  return bytes;
}

}  // namespace

bool isDataUrl(std::u16string_view url) { return startsWithIgnoreCase(url, u"data:"); }

std::optional<DataUrl> decodeDataUrl(std::u16string_view url, size_t maxBytes) {
  if (!isDataUrl(url)) return std::nullopt;
  const size_t comma = url.find(u',');
  if (comma == std::u16string_view::npos) return std::nullopt;
  // The prefix holds no comma, so comma is at least 5 and the subtraction cannot wrap.
  std::u16string_view header = url.substr(5, comma - 5);
  const std::u16string_view data = url.substr(comma + 1);
  // ";base64" closes the header, spaces allowed after the semicolon.
  header = trim(header);
  bool base64 = false;
  // The word counts only after a semicolon: "text/plain;base64" leaves "text/plain" and selects
  // base64, while "application/base64" stays whole and is percent-decoded.
  if (endsWithIgnoreCase(header, u"base64")) {
    const std::u16string_view before = trim(header.substr(0, header.size() - 6));
    base64 = before.ends_with(u';');
    if (base64) header = before.substr(0, before.size() - 1);
  }
  DataUrl result;
  result.mediaType = asciiLowered(utf16ToUtf8(trim(header.substr(0, header.find(u';')))));
  auto bytes = base64 ? base64Decoded(data, maxBytes) : percentDecoded(data, maxBytes);
  if (!bytes) return std::nullopt;
  result.bytes = std::move(*bytes);
  return result;
}

// The media type goes in unescaped; a comma inside it would end the header early for
// decodeDataUrl.
std::string dataUrlOf(std::string_view mediaType, std::span<const uint8_t> bytes) {
  return "data:" + std::string(mediaType) + ";base64," + base64Encoded(bytes);
}

}  // namespace lumeno
