// Encoding detection and conversion of the text-encoding service.
#include <gtest/gtest.h>

#include <string>

#include "encoding/hangul_encoding.h"
#include "platform/text.h"

namespace Qorin {
namespace {

const std::u16string kKorean = u"<p>\uD55C\uAE00 \uC0D8\uD50C</p>";  // 한글 샘플

// Puts the mark first, then each unit in the chosen byte order: U+D55C becomes D5 5C big-endian
// and 5C D5 little-endian.
std::string utf16Bytes(const std::u16string& text, bool bigEndian) {
  std::string bytes = bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
  for (char16_t c : text) {
    char high = char(c >> 8), low = char(c & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// Passes the size along with the pointer, so the zero bytes in UTF-16 input do not end it early.
DecodedText decode(const std::string& bytes, TextKind kind = TextKind::Xhtml) {
  return decodeToUtf16(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), kind);
}

TEST(HangulEncoding, DecodesEveryByteEncodingOfABook) {
  const std::string utf8 = lumeno::utf16ToUtf8(kKorean);
  const std::string cp949 = lumeno::utf16ToCp949(kKorean);
  struct Case {
    const char* what;
    std::string bytes;
    int code;
  };
  // Each input ends with the same sample, whatever mark or declaration precedes it. The
  // mislabelled case declares UTF-8 over CP949 bytes, which fail validation, so the declaration is
  // overruled.
  const Case cases[] = {
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8, kEncodingUtf8WithMark},
      {"UTF-8 without a mark", utf8, kEncodingUtf8},
      {"UTF-8 declared", "<?xml version='1.0' encoding='UTF-8'?>" + utf8, kEncodingUtf8},
      {"CP949 declared", "<?xml version=\"1.0\" encoding=\"euc-kr\"?>" + cp949, kEncodingSystemCodePage},
      {"CP949 by meta", "<meta charset=\"ks_c_5601-1987\"/>" + cp949, kEncodingSystemCodePage},
      {"CP949 undeclared", cp949, kEncodingSystemCodePage},
      {"CP949 mislabelled as UTF-8", "<?xml encoding=\"utf-8\"?>" + cp949, kEncodingSystemCodePage},
      {"UTF-16 little-endian", utf16Bytes(kKorean, false), kEncodingUtf16LE},
      {"UTF-16 big-endian", utf16Bytes(kKorean, true), kEncodingUtf16BE},
  };
  for (const Case& c : cases) {
    DecodedText decoded = decode(c.bytes);
    EXPECT_EQ(decoded.code, c.code) << c.what;
    // Compares only the end, because a declaration is ordinary text and stays in front of the
    // sample after decoding.
    EXPECT_TRUE(decoded.text.ends_with(kKorean)) << c.what << ": " << lumeno::utf16ToUtf8(decoded.text);
  }
}

TEST(HangulEncoding, StyleSheetsDeclareTheirCharsetFirst) {
  std::string css = "@charset \"EUC-KR\"; p { font-family: \"" + lumeno::utf16ToCp949(u"\uBC14\uD0D5") + "\" }";
  DecodedText decoded = decode(css, TextKind::Css);
  EXPECT_EQ(decoded.code, kEncodingSystemCodePage);
  EXPECT_NE(decoded.text.find(u"\uBC14\uD0D5"), std::u16string::npos);
  // No @charset rule, and plain ASCII is valid UTF-8, so the guess is code 3.
  EXPECT_EQ(decode("p { }", TextKind::Css).code, kEncodingUtf8);
}

TEST(HangulEncoding, ShortAndOddUtf16InputIsCut) {
  EXPECT_EQ(decode("\xFF").text, u"\uFFFD");  // one byte: no mark, read as CP949
  // A mark with nothing after it: 2 / 2 - 1 = 0 units.
  EXPECT_EQ(decode("\xFF\xFE").text, u"");
  // The literal is split because the hex escape \xFE would otherwise take in the A that follows.
  // The explicit length of 5 keeps the zero byte and leaves B without its second byte, so B is
  // dropped.
  EXPECT_EQ(decode(std::string("\xFF\xFE"
                               "A\0B",
                               5))
                .text,
            u"A");
  EXPECT_EQ(decode(std::string("\xFE\xFF\0A\0", 5)).text, u"A");
  EXPECT_EQ(decode("").text, u"");
  // The count of 10 must be ignored for a null pointer; nothing may be read.
  EXPECT_EQ(decodeToUtf16(nullptr, 10, TextKind::Xhtml).text, u"");
}

TEST(HangulEncoding, TheObjectConvertsAsTheCallersSet) {
  std::string cp949 = lumeno::utf16ToCp949(u"\uAC00");
  auto bytes = reinterpret_cast<const uint8_t*>(cp949.data());
  // Follows the order for callers that use the object directly: code from the mark, content guess,
  // length, then text.
  CHangulEncoding encoding(bytes, cp949.size(), false);
  EXPECT_EQ(encoding.encoding(), kEncodingSystemCodePage);
  EXPECT_EQ(CHangulEncoding::findEncodingXhtml(bytes, cp949.size()), kEncodingSystemCodePage);
  ASSERT_EQ(encoding.getUCS2LELength(), 1u);
  char16_t out[2] = {};
  EXPECT_TRUE(encoding.toUCS2LE(out, 1));
  EXPECT_EQ(out[0], u'\uAC00');
  // The buffer has room for two units, but only one was converted, so the request is refused.
  EXPECT_FALSE(encoding.toUCS2LE(out, 2));
  // Changing the code must discard the cached text: the same two bytes gave one unit as CP949.
  encoding.setEncoding(kEncodingUtf8);
  EXPECT_EQ(encoding.getUCS2LELength(), 2u);  // two invalid UTF-8 bytes, two replacement characters
}

}  // namespace
}  // namespace Qorin
