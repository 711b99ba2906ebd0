// The encoding tests of plain book files and their decoding through the
// shared encoding service.
#include "xmlbook/qzx_text_encoding.h"

#include <sstream>

#include "encoding/hangul_encoding.h"

namespace Qorin {

namespace {

// The cut may fall inside a multi-byte character. looksLikeUtf8 does not ask for the last sequence
// to be complete, so this does not spoil the test.
constexpr size_t kSniffLength = 4096;

// Reads up to `count` bytes from the start and puts the position back.
std::string readHead(std::istream& file, size_t count, uint64_t* fileLength) {
  // Clears a leftover end-of-file or fail state first, since tellg and seekg fail on a stream in
  // the fail state.
  file.clear();
  const std::streampos position = file.tellg();
  file.seekg(0, std::ios::end);
  const std::streamoff length = file.tellg();
  if (fileLength) *fileLength = length < 0 ? 0 : uint64_t(length);
  file.seekg(0);
  std::string head(count, '\0');
  file.read(head.data(), std::streamsize(count));
  head.resize(size_t(file.gcount()));
  // A file shorter than `count` leaves the end and fail bits set, and the position could not be
  // restored without clearing them.
  file.clear();
  file.seekg(position);
  return head;
}

// Checks only that lead bytes are followed by continuation bytes. EA B0 80 passes: EA expects two
// more and both are at most BF. C7 D1 fails, because D1 cannot continue C7. Plain ASCII passes
// too.
bool looksLikeUtf8(std::string_view bytes) {
  if (bytes.size() >= 3 && uint8_t(bytes[0]) == 0xEF && uint8_t(bytes[1]) == 0xBB && uint8_t(bytes[2]) == 0xBF)
    return true;
  int expected = 0;
  for (const char c : bytes) {
    const uint8_t byte = uint8_t(c);
    if (byte < 0x80) continue;
    if (expected == 0) {
      // Neither byte occurs in UTF-8. This also turns away a text that opens with the UTF-16 mark
      // FF FE, which DecodeBookText relies on.
      if (byte == 0xFF || byte == 0xFE) return false;
      if (byte >= 0xC0 && byte <= 0xDF)
        expected = 1;
      else if (byte >= 0xE0 && byte <= 0xEF)
        expected = 2;
      else if (byte >= 0xF0 && byte <= 0xF7)
        expected = 3;
      else if (byte >= 0xF8 && byte <= 0xFB)
        expected = 4;
      else if (byte >= 0xFC && byte <= 0xFD)
        expected = 5;
      // 80..BF without a lead byte is let through.
    } else {
      if (byte > 0xBF) return false;
      --expected;
    }
  }
  return true;
}

bool startsWithUtf16LeMark(std::string_view bytes) {
  return bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE;
}

}  // namespace

bool IsUtf8File(std::istream& file) {
  if (!file.good() && !file.eof()) return false;
  uint64_t length = 0;
  const std::string head = readHead(file, kSniffLength, &length);
  return length > 2 && looksLikeUtf8(head);
}

bool IsUtf16LeFile(std::istream& file) {
  if (!file.good() && !file.eof()) return false;
  return startsWithUtf16LeMark(readHead(file, 2, nullptr));
}

std::u16string DecodeBookText(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const bool utf8 = bytes.size() > 2 && looksLikeUtf8(bytes.substr(0, kSniffLength));
  if (!utf8 && startsWithUtf16LeMark(bytes)) {
    // Leaves out the two-byte mark, and drops an odd last byte: 7 bytes give 2 units.
    std::u16string text((bytes.size() - 2) / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = char16_t(data[2 + 2 * i] | (data[3 + 2 * i] << 8));
    return text;
  }
  CHangulEncoding encoding(data, bytes.size());
  encoding.setEncoding(utf8 ? kEncodingUtf8 : kEncodingSystemCodePage);
  // The buffer is sized from the encoder's own count before converting, and a failed conversion
  // gives an empty text instead of a partly filled one.
  std::u16string text(encoding.getUCS2LELength(), u'\0');
  if (!encoding.toUCS2LE(text.data(), text.size())) return {};
  return text;
}

}  // namespace Qorin
