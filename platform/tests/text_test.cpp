/*
 * Checks the text helpers against tables of inputs and expected outputs: conversion between
 * UTF-16, UTF-8 and CP949, wide printf formatting, ASCII case folding and trimming, number parsing
 * and percent coding. The tests share no state and can run in any order. Much of the weight lies
 * on bad input, where the helpers differ in their answer: converters put in a replacement
 * character, the formatter and the percent decoder keep the text as written, and the number parser
 * returns no value.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/ascii_number.h"
#include "platform/text.h"

namespace lumeno {
namespace {

TEST(Utf8, RoundTripsEveryPlane) {
  // One character for each UTF-8 length: ASCII takes one byte, é two, Hangul three and the emoji
  // four. The emoji is also a surrogate pair in UTF-16.
  const std::u16string text = u"abc 안녕 \U0001F600 \u00E9";
  EXPECT_EQ(utf8ToUtf16(utf16ToUtf8(text)), text);
  EXPECT_EQ(utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(Utf8, MalformedInputBecomesReplacementCharacters) {
  // The number of U+FFFD matters. C0 and F8 can never lead a sequence, so they and the byte after
  // them are replaced one by one, while a bad sequence after a possible lead such as E0, ED or F4
  // is replaced as a whole. The first input is split in two literals because the "b" would
  // otherwise be read as part of the hex escape.
  struct Case {
    std::string input;
    std::u16string expected;
  } cases[] = {
      {"a\x80"
       "b",
       u"a\uFFFDb"},                    // stray continuation byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},    // overlong form of '/'
      {"\xE0\x80\x80", u"\uFFFD"},      // overlong three-byte form
      {"\xED\xA0\x80", u"\uFFFD"},      // encoded surrogate
      {"\xE4\xB8", u"\uFFFD"},          // truncated at the end
      {"\xF4\x90\x80\x80", u"\uFFFD"},  // above U+10FFFF
      {"\xF8\x88", u"\uFFFD\uFFFD"},    // no such lead byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8ToUtf16(c.input), c.expected) << c.input;
    EXPECT_FALSE(isValidUtf8(c.input)) << c.input;
    // Long ASCII runs are read eight bytes at a time: the same answers
    // wherever the sequence falls against those eight.
    for (size_t before = 1; before <= 17; ++before) {
      // Lengths 1 to 17 put the sequence at every offset within a block of eight, with up to two
      // whole blocks ahead of it. The same run behind it checks that reading goes on correctly
      // afterwards.
      const std::string ascii(before, 'x');
      const std::u16string wide(before, u'x');
      EXPECT_EQ(utf8ToUtf16(ascii + c.input + ascii), wide + c.expected + wide) << before << c.input;
      EXPECT_FALSE(isValidUtf8(ascii + c.input + ascii)) << before << c.input;
      // A valid Hangul syllable at the same offsets guards against a fast path that rejects every
      // non-ASCII byte.
      EXPECT_TRUE(isValidUtf8(ascii + "\xEC\x95\x88" + ascii)) << before;
    }
  }
  // A lone high surrogate has no UTF-8 form, so it comes out as the three bytes of U+FFFD.
  EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  // The last entry is U+FFFD itself, properly encoded. It is valid input, so validity cannot be
  // judged by looking for that character in converted text.
  for (std::string valid : {"", "abc", "\xEC\x95\x88\xEB\x85\x95", "\xF0\x9F\x98\x80", "\xEF\xBF\xBD"})
    EXPECT_TRUE(isValidUtf8(valid)) << valid;
}

TEST(Cp949, KoreanRoundTrips) {
  // ASCII takes one byte and a Hangul syllable two. The second byte may fall in the ASCII range,
  // as 0x63 does in the first syllable of the second row, so a byte can only be read together with
  // its lead.
  struct Case {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"안녕하세요", "\xBE\xC8\xB3\xE7\xC7\xCF\xBC\xBC\xBF\xE4"},
      {u"똠방각하", "\x8C\x63\xB9\xE6\xB0\xA2\xC7\xCF"},  // extended (UHC) syllable
      {u"뷁 abc", "\x94\xEE abc"},
      {u"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf16ToCp949(c.text), c.bytes);
    EXPECT_EQ(cp949ToUtf16(c.bytes), c.text);
  }
}

TEST(Cp949, UnmappableAndInvalidInputIsReplacedNotDropped) {
  EXPECT_EQ(utf16ToCp949(u"a\u0E01b"), "a?b");  // Thai has no CP949 code
  EXPECT_EQ(cp949ToUtf16("a\xFF"
                         "b"),
            u"a\uFFFDb");
  EXPECT_EQ(cp949ToUtf16("ab\xBE"), u"ab\uFFFD");  // lead byte cut off at the end
}

TEST(U16Format, FollowsWindowsWidePrintf) {
  const char16_t* hangul = u"한글";
  // Here %s takes UTF-16 text, as in Windows' wide functions, whereas standard printf would expect
  // char.
  EXPECT_EQ(u16format(u"%s=%d", hangul, 42), u"한글=42");
  EXPECT_EQ(u16format(u"%05d|%-4d|%4d", 42, 7, -3), u"00042|7   |  -3");
  EXPECT_EQ(u16format(u"%X %x %08X %#x", 0xBEEFu, 255u, 0xABu, 255u), u"BEEF ff 000000AB 0xff");
  EXPECT_EQ(u16format(u"%ld %lu", long(-5), static_cast<unsigned long>(4294967295u)), u"-5 4294967295");
  EXPECT_EQ(u16format(u"%lld %I64d", -9000000000LL, 9000000000LL), u"-9000000000 9000000000");
  EXPECT_EQ(u16format(u"%c%c%%", int(u'가'), int(u'!')), u"가!%");
  // Both %hs and %S take narrow text, which is read as UTF-8.
  EXPECT_EQ(u16format(u"%hs/%S", "utf8 텍스트", "x"), u"utf8 텍스트/x");
  EXPECT_EQ(u16format(u"[%6s][%-6s][%.1s]", u"ab", u"ab", u"ab"), u"[    ab][ab    ][a]");
  EXPECT_EQ(u16format(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)");
  // The star takes its width from the arguments, so 4 is the width and 5 the value. A precision on
  // an integer pads with zeros to that many digits.
  EXPECT_EQ(u16format(u"%*d|%.3d", 4, 5, 7), u"   5|007");
  EXPECT_EQ(u16format(u"%.2f %d%s", 3.14159, 1, u"월"), u"3.14 1월");
  EXPECT_EQ(u16format(u"%d월%d일%02d시", 12, 3, 5), u"12월3일05시");
}

// 0x1FFFFFFFF has 33 one bits. Keeping the low 32 leaves all ones, which read as a signed number
// is -1.
TEST(U16Format, ThirtyTwoBitLongKeepsLowBits) {
  // Windows' long is 32 bits: the value wraps as it would there.
  EXPECT_EQ(u16format(u"%ld", long(0x1FFFFFFFFL)), u"-1");
}

TEST(U16Format, UnknownConversionIsCopied) {
  EXPECT_EQ(u16format(u"a%qb"), u"a%qb");
  EXPECT_EQ(u16format(u"end%"), u"end%");
}

TEST(CaseAndTrim, IgnoresLocaleAndNonAscii) {
  EXPECT_TRUE(equalsIgnoreCase(u"Content-Type", u"content-type"));
  EXPECT_FALSE(equalsIgnoreCase(u"é", u"É"));  // only ASCII folds
  // The folding decides the sign here: compared raw, "a" (0x61) sorts after "A" (0x41) and the
  // result would be positive.
  EXPECT_LT(compareIgnoreCase(u"abc", u"ABD"), 0);
  EXPECT_GT(compareIgnoreCase(std::string_view("b"), std::string_view("A")), 0);
  EXPECT_EQ(compareIgnoreCase(u"ab", u"ab"), 0);
  EXPECT_LT(compareIgnoreCase(u"ab", u"abc"), 0);
  EXPECT_TRUE(startsWithIgnoreCase(u"HTTPS://x", u"https://"));
  EXPECT_TRUE(endsWithIgnoreCase(u"book.EPUB", u".epub"));
  EXPECT_EQ(asciiLowered(u"ÀBC가"), u"Àbc가");
  EXPECT_EQ(trim(u" \t\r\n 책 \n"), u"책");
  EXPECT_EQ(trim(std::string_view("  ")), "");
}

TEST(AsciiNumber, ReadsTheWholeTextOrNothing) {
  const struct {
    const char16_t* text;
    std::optional<int32_t> number;
  } cases[] = {
      {u"42", 42},
      {u"-7", -7},
      {u"2147483647", 2147483647},
      {u"2147483648", std::nullopt},  // beyond 32 bits
      {u"", std::nullopt},
      {u"+1", std::nullopt},
      {u" 1", std::nullopt},
      {u"12ab", std::nullopt},
      {u"\uFF11\uFF12", std::nullopt},  // full-width digits
      {u"1\u0660", std::nullopt},       // an Arabic-Indic zero after a digit
  };
  for (const auto& c : cases) EXPECT_EQ(asciiNumber<int32_t>(c.text), c.number) << std::u16string(c.text).size();
  // The rule of whole text or nothing holds for doubles too: an exponent is part of the number,
  // but a comma leaves text over after 37 and voids the result.
  EXPECT_EQ(asciiNumber<double>(u"37.5"), 37.5);
  EXPECT_EQ(asciiNumber<double>(u"1e2"), 100.0);
  EXPECT_EQ(asciiNumber<double>(u"37,5"), std::nullopt);
}

TEST(PercentDecoding, BytesFromEscapesPlusAndWideUnits) {
  struct Case {
    std::u16string text;
    // Decides how a unit outside ASCII becomes bytes: encoded as UTF-8, or cut to its low eight
    // bits, so that U+0141 gives 0x41.
    WideUnits wideUnits;
    std::string bytes;
    bool cutAtZero;
  } cases[] = {
      {u"a%20b+c%2fd", WideUnits::Utf8, "a b c/d", false},
      {u"%EA%B0%80", WideUnits::Utf8, "\xEA\xB0\x80", false},
      {u"%4", WideUnits::Utf8, "%4", false},    // too short: kept
      {u"%zz", WideUnits::Utf8, "%zz", false},  // not hexadecimal: kept
      {u"a%00b", WideUnits::Utf8, "a", true},   // ends at the first zero byte
      {u"가", WideUnits::Utf8, "\xEA\xB0\x80", false},
      {u"가", WideUnits::LowByte, "", true},  // U+AC00 narrows to 0x00, which ends the bytes
      {u"\u0141", WideUnits::LowByte, "\x41", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percentDecodedBytes(c.text, c.wideUnits), c.bytes) << utf16ToUtf8(c.text);
    // Starts as the opposite of the expected answer, so the call has to write the flag in both
    // cases; one left untouched fails.
    bool cut = !c.cutAtZero;
    percentDecodedBytes(c.text, c.wideUnits, &cut);
    EXPECT_EQ(cut, c.cutAtZero) << utf16ToUtf8(c.text);
  }
}

TEST(PercentEncoding, UnreservedBytesStayAndTheRestAsTheCallerAsks) {
  // The flags stand for upper-case hex digits, "+" for a space, and letting existing escapes
  // through, in that order.
  constexpr PercentEncoding kForm{false, true, false}, kUrl{true, false, false}, kQuery{true, false, true};
  // The row with a zero byte passes its length explicitly, since a string built from the bare
  // literal would end at "a".
  struct Case {
    std::string bytes;
    PercentEncoding how;
    std::u16string encoded;
  } cases[] = {
      {"Az09-._~", kUrl, u"Az09-._~"},
      {"a b/c", kForm, u"a+b%2fc"},
      {"a b/c", kUrl, u"a%20b%2Fc"},
      {"\xEA\xB0\x80", kForm, u"%ea%b0%80"},
      {"\xEA\xB0\x80", kUrl, u"%EA%B0%80"},
      {std::string("a\0b", 3), kUrl, u"a%00b"},
      {"%41%zz%4", kUrl, u"%2541%25zz%254"},
      {"%41%zz%4", kQuery, u"%41%25zz%254"},  // only whole escapes pass
      {"", kQuery, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(percentEncoded(c.bytes, c.how), c.encoded) << c.bytes;
}

}  // namespace
}  // namespace lumeno
