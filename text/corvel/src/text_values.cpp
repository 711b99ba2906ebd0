// Number reading, CSS unit conversion, percent decoding and numerals.
#include "corvel/text_values.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "encoding/hangul_encoding.h"
#include "platform/ascii_number.h"
#include "platform/text.h"

namespace Qorin {
namespace {

// Reads numbers from the front of UTF-16 text, turns CSS lengths into whole pixels, decodes
// percent escapes and writes Roman and alphabetic numerals. The CSS functions pick a rule by the
// unit or keyword found in the text, read any number with leadingInteger or leadingDecimal, and
// bring the result to pixels through helpers that all end in clampLength. Font sizes and line
// heights hand plain units on to cssLengthToPixels. Bad input is not reported: a missing number
// reads as 0.
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
constexpr auto hexDigit = lumeno::hexDigitValue;

size_t skipSpace(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && lumeno::isAsciiSpace(text[i])) ++i;
  return i;
}

// Clamping comes before the cast because converting a double outside int32_t's range is undefined;
// NaN is caught first, as std::clamp would not bring it into range.
int32_t clampLength(double value) {
  if (std::isnan(value)) return 0;
  return int32_t(std::clamp(value, double(-kLengthLimit), double(kLengthLimit)));
}
// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int32_t roundLength(double value) { return clampLength(std::floor(value + 0.5)); }
int32_t ceilLength(double value) { return clampLength(std::ceil(value)); }
int32_t truncateLength(double value) { return clampLength(std::trunc(value)); }

bool contains(std::u16string_view text, std::u16string_view part) { return text.find(part) != text.npos; }

}  // namespace

int32_t leadingInteger(std::u16string_view text) {
  size_t i = skipSpace(text);
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int64_t value = 0;
  while (i < text.size() && isDigit(text[i])) {
    // Stopping at INT32_MAX + 1 keeps the product far inside 64 bits however many digits follow,
    // and still lets a minus sign reach INT32_MIN; the final clamp brings the positive case back
    // to INT32_MAX.
    value = std::min<int64_t>(value * 10 + (text[i] - u'0'), int64_t(INT32_MAX) + 1);
    ++i;
  }
  if (negative) value = -value;
  return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The span found here is read without the process locale: under a
// decimal-comma locale strtod would stop at the point of "2.5em".
double leadingDecimal(std::u16string_view text) {
  size_t i = skipSpace(text);
  const bool plus = i < text.size() && text[i] == u'+';  // which from_chars does not take
  size_t start = plus ? i + 1 : i;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == u'.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  // The e counts as an exponent only when digits follow, so "2em" stops after the 2 and leaves its
  // unit, while "2e3" reads as 2000.
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) ++j;
    if (j < text.size() && isDigit(text[j])) {
      i = j;
      while (i < text.size() && isDigit(text[i])) ++i;
    }
  }
  return lumeno::asciiNumber<double>(text.substr(start, i - start)).value_or(0);
}

// Unlike leadingInteger, this takes neither space nor sign: "-5" reads as 0. Large values stay at
// 0x7FFFFFFF.
uint32_t leadingDecimalNumber(std::u16string_view text) {
  uint64_t value = 0;
  for (size_t i = 0; i < text.size() && isDigit(text[i]); ++i)
    value = std::min<uint64_t>(value * 10 + (text[i] - u'0'), 0x7FFFFFFF);
  return uint32_t(value);
}

uint32_t leadingHexNumber(std::u16string_view text) {
  uint64_t value = 0;
  for (size_t i = 0; i < text.size() && hexDigit(text[i]) >= 0; ++i)
    value = std::min<uint64_t>(value * 16 + hexDigit(text[i]), 0x7FFFFFFF);
  return uint32_t(value);
}

// These conversions decide every line height and margin, and so where pages
// break and which object each page starts with; they keep the engine's
// long-standing reading rather than full CSS.  Units are found as
// substrings in the order pt, px, em; any other unit (cm, in, ex, %) reads
// as bare pixels, and pt and px take only the integer part.
int32_t cssLengthToPixels(std::u16string_view text, int32_t em) {
  if (text.empty()) return 0;
  if (contains(text, u"pt")) return roundLength(double(leadingInteger(text)) * 96.0 / 72.0);
  if (contains(text, u"px")) return clampLength(leadingInteger(text));
  // Any text holding "em" and neither earlier unit lands here, so "2rem" reads as 2em; an em of 0
  // stands for kDefaultFontSize.
  if (contains(text, u"em")) return roundLength(leadingDecimal(text) * (em == 0 ? kDefaultFontSize : em));
  return clampLength(leadingInteger(text));
}

int32_t cssFontSizeToPixels(std::u16string_view text, int32_t base) {
  if (text.empty()) return base;
  if (contains(text, u"%")) return roundLength(leadingDecimal(text) * base / 100.0);
  struct Keyword {
    std::u16string_view name;
    double factor;
  };
  // These factors round up: small on a base of 16 is 13.368, so 14.
  static constexpr Keyword kCeiled[] = {{u"xx-small", 0.5835}, {u"x-small", 0.66}, {u"small", 0.8355},
                                        {u"large", 1.167},     {u"x-large", 1.5},  {u"xx-large", 2.0}};
  if (text == u"medium") return base;
  for (const Keyword& keyword : kCeiled)
    if (text == keyword.name) return ceilLength(base * keyword.factor);
  if (text == u"smaller") return roundLength(base / 1.2);
  if (text == u"larger") return roundLength(base * 1.2);
  return cssLengthToPixels(text, base);
}

int32_t cssLineHeightToPixels(std::u16string_view text, int32_t fontSize) {
  if (text.empty() || text == u"normal") return truncateLength(fontSize * 1.2);
  if (contains(text, u"%")) return roundLength(double(leadingInteger(text)) * fontSize / 100.0);
  if (contains(text, u"em") || contains(text, u"pt") || contains(text, u"px")) return cssLengthToPixels(text, fontSize);
  // A bare number multiplies the font size and drops the fraction: 1.5 on 15 pixels is 22.5, so
  // 22. With a font size of 0 the factor itself becomes the pixels.
  double factor = leadingDecimal(text);
  return truncateLength(fontSize == 0 ? factor : fontSize * factor);
}

int32_t cssLengthOrPercentToPixels(std::u16string_view text, int32_t reference, int32_t em) {
  if (text.empty()) return 0;
  if (contains(text, u"%")) return roundLength(double(leadingInteger(text)) * reference / 100.0);
  return cssLengthToPixels(text, em);
}

bool isExternalLink(std::u16string_view reference) {
  return reference.starts_with(u"http://") || reference.starts_with(u"https://") || reference.starts_with(u"mailto:");
}

std::u16string decodePercentEscapes(std::u16string_view text, int encodingCode) {
  if (!contains(text, u"%")) return std::u16string(text);
  const std::string bytes = lumeno::percentDecodedBytes(text, lumeno::WideUnits::LowByte);
  if (encodingCode == kEncodingSystemCodePage) return lumeno::cp949ToUtf16(bytes);
  // UTF-8 documents, and UTF-16 ones, whose addresses are UTF-8 by the URI rules.
  return lumeno::utf8ToUtf16(bytes);
}

std::u16string romanNumeral(int32_t number) {
  if (number <= 0) return {};
  static constexpr const char16_t* kHundreds[] = {u"", u"C", u"CC", u"CCC", u"CD", u"D", u"DC", u"DCC", u"DCCC", u"CM"};
  static constexpr const char16_t* kTens[] = {u"", u"X", u"XX", u"XXX", u"XL", u"L", u"LX", u"LXX", u"LXXX", u"XC"};
  static constexpr const char16_t* kUnits[] = {u"", u"I", u"II", u"III", u"IV", u"V", u"VI", u"VII", u"VIII", u"IX"};
  // Thousands have no symbol beyond M, so 4000 gives MMMM; the lower digits index the tables: 1994
  // gives M, CM, XC and IV.
  std::u16string text(size_t(number / 1000), u'M');
  text += kHundreds[number / 100 % 10];
  text += kTens[number / 10 % 10];
  text += kUnits[number % 10];
  return text;
}

std::u16string alphabeticNumeral(int32_t number) {
  std::u16string text;
  // Bijective base 26, least significant letter first, reversed at the end.
  while (number > 0) {
    int32_t remainder = number % 26;
    if (remainder == 0) {
      text += u'Z';
      // There is no zero digit, so a remainder of 0 is Z and borrows one from the next place: 52
      // writes Z, goes on with 52 / 26 - 1 = 1, writes A, and reverses to AZ.
      number = number / 26 - 1;
    } else {
      text += char16_t(u'A' + remainder - 1);
      number /= 26;
    }
  }
  return std::u16string(text.rbegin(), text.rend());
}

}  // namespace Qorin
