// Character references, CSS units to pixels, percent escapes and numerals.
#include <gtest/gtest.h>

#include "corvel/html_dictionary.h"
#include "corvel/text_values.h"
#include "platform/text.h"

namespace Qorin {
namespace {

// Pins the text-level rules that turn book markup into values: character references, element
// names, CSS lengths, links, percent escapes and list numerals. Each test feeds literal input to
// one group of functions and compares exact results, so a change in rounding, case handling or
// fallback shows up here. The tests share no state and can run in any order.
TEST(HtmlDictionary, ResolvesTheHtml401ReferencesWithTheEnginesExceptions) {
  CHtmlDictionary dictionary;
  EXPECT_EQ(dictionary.namedReferenceCount(), 231u);
  struct Case {
    std::u16string_view reference;
    bool resolves;
    std::u16string_view text;
  };
  // Digits are read up to the first character that is not one, so "&#12ab;" gives 12, which is
  // U+000C, while a reference with no digits fails. Names are case-sensitive: "&Dagger;" and
  // "&dagger;" differ. 1114112 is 0x110000, one past the last code point, and is refused.
  const Case cases[] = {
      {u"&amp;", true, u"&"},
      {u"&AMP;", false, u""},
      {u"&#x263a;", true, u"\u263A"},
      {u"&#9786;", true, u"\u263A"},
      {u"&#65536;", true, u"\U00010000"},
      {u"&#65;", true, u"A"},
      {u"&#x41;", true, u"A"},
      {u"&#x;", false, u""},
      {u"&#12ab;", true, u"\x0C"},
      {u"&ensp;", false, u""},
      {u"&zwnj;", false, u""},
      {u"&nbsp;", true, u" "},
      {u"&shy;", true, u""},
      {u"&forall;", true, u""},
      {u"&apos;", true, u"'"},
      {u"&Dagger;", true, u"\u2021"},
      {u"&dagger;", true, u"\u2020"},
      {u"&euro;", true, u"\u20AC"},
      {u"&hearts;", true, u"\u2665"},
      {u"&yuml;", true, u"\u00FF"},
      {u"&Yuml;", true, u"\u0178"},
      {u"&bogus;", false, u""},
      {u"&#x1d11e;", true, u"\U0001D11E"},
      {u"&#;", false, u""},
      {u"&#1114112;", false, u""},
      {u"&#0;", true, u""},
  };
  for (const Case& c : cases) {
    std::u16string text;
    EXPECT_EQ(dictionary.resolveCharacterReference(c.reference, text), c.resolves) << lumeno::utf16ToUtf8(c.reference);
    // The text is compared just for references that resolve; what a failed call leaves in it is
    // not pinned.
    if (c.resolves) {
      EXPECT_EQ(text, c.text) << lumeno::utf16ToUtf8(c.reference);
    }
  }
}

TEST(HtmlDictionary, KnowsEmptyAndBlockElementsByExactName) {
  CHtmlDictionary dictionary;
  // Names arrive as written in the tag, so a trailing slash or a leading "?" or "!" is part of the
  // name.
  for (auto name : {u"br", u"br/", u"img", u"?xml", u"!doctype", u"link", u"param", u"hr/"})
    EXPECT_TRUE(dictionary.isEmptyElement(name)) << lumeno::utf16ToUtf8(name);
  for (auto name : {u"BR", u"p", u"span", u"a"}) EXPECT_FALSE(dictionary.isEmptyElement(name));
  for (auto name : {u"p", u"table", u"textarea", u"h6"}) EXPECT_TRUE(dictionary.isBlockElement(name));
  for (auto name : {u"span", u"img", u"P"}) EXPECT_FALSE(dictionary.isBlockElement(name));
}

TEST(CssUnits, LengthsFontSizesAndLineHeightsInPixels) {
  EXPECT_EQ(cssLengthToPixels(u"12pt", 17), 16);
  EXPECT_EQ(cssLengthToPixels(u"10pt", 17), 13);
  // 1.5 x 17 is 25.5, rounded up to 26. A base of 0 gives the same 26, not 0.
  EXPECT_EQ(cssLengthToPixels(u"1.5em", 17), 26);
  EXPECT_EQ(cssLengthToPixels(u"1.5em", 0), 26);
  EXPECT_EQ(cssLengthToPixels(u"2em", 10), 20);
  // With no reference length to apply it to, a percentage keeps its bare number: 50% is 50.
  EXPECT_EQ(cssLengthToPixels(u"50%", 17), 50);
  EXPECT_EQ(cssLengthToPixels(u"-3px", 17), -3);
  EXPECT_EQ(cssLengthToPixels(u"", 17), 0);
  EXPECT_EQ(cssLengthToPixels(u"auto", 17), 0);

  // Keywords scale with the base size: xx-large is 2 x 17 = 34. They match by exact case, so
  // "Medium" gives 0, whereas an empty value gives the base.
  const std::pair<std::u16string_view, int32_t> fontSizes[] = {
      {u"medium", 17}, {u"", 17},      {u"150%", 26},    {u"xx-small", 10}, {u"x-small", 12},
      {u"small", 15},  {u"large", 20}, {u"x-large", 26}, {u"xx-large", 34}, {u"smaller", 14},
      {u"larger", 20}, {u"Medium", 0}, {u"2em", 34},     {u"12px", 12}};
  for (const auto& [text, pixels] : fontSizes)
    EXPECT_EQ(cssFontSizeToPixels(text, 17), pixels) << lumeno::utf16ToUtf8(text);

  EXPECT_EQ(cssLineHeightToPixels(u"normal", 17), 20);
  EXPECT_EQ(cssLineHeightToPixels(u"", 17), 20);
  EXPECT_EQ(cssLineHeightToPixels(u"150%", 17), 26);
  // A bare factor truncates, 25.5 to 25, while 150% above rounds to 26.
  EXPECT_EQ(cssLineHeightToPixels(u"1.5", 17), 25);
  EXPECT_EQ(cssLineHeightToPixels(u"1.5", 0), 1);
  EXPECT_EQ(cssLineHeightToPixels(u"2em", 17), 34);
  EXPECT_EQ(cssLineHeightToPixels(u"30px", 17), 30);

  // Percentages are taken of the second argument, em of the third: 50% of 300 is 150, 2em at 10 is
  // 20.
  EXPECT_EQ(cssLengthOrPercentToPixels(u"50%", 300, 17), 150);
  EXPECT_EQ(cssLengthOrPercentToPixels(u"2em", 300, 10), 20);
  EXPECT_EQ(cssLengthOrPercentToPixels(u"", 300, 10), 0);
}

TEST(CssUnits, HugeLengthsAreClamped) {
  // The limit must apply before the conversion to an integer, since converting an out-of-range
  // floating value is undefined in C++. The sign survives.
  EXPECT_EQ(cssLengthToPixels(u"99999999999px", 17), kLengthLimit);
  EXPECT_EQ(cssLengthToPixels(u"-99999999999999em", 17), -kLengthLimit);
  EXPECT_EQ(cssFontSizeToPixels(u"1e300%", 17), kLengthLimit);
  EXPECT_EQ(cssLineHeightToPixels(u"1e300", 17), kLengthLimit);
}

TEST(TextValues, ExternalLinksAndPercentEscapes) {
  EXPECT_TRUE(isExternalLink(u"mailto:someone"));
  EXPECT_TRUE(isExternalLink(u"https://x"));
  EXPECT_FALSE(isExternalLink(u"HTTP://x"));
  EXPECT_FALSE(isExternalLink(u" http://x"));

  // The second argument selects the decoding: 2 turns "+" into a space, 1 keeps it and reads bytes
  // as CP949, 3 reads UTF-8. A cut-off escape stays as written.
  EXPECT_EQ(decodePercentEscapes(u"a%20b+c", 2), u"a b c");
  EXPECT_EQ(decodePercentEscapes(u"%4", 2), u"%4");
  EXPECT_EQ(decodePercentEscapes(u"a+b", 1), u"a+b");
  EXPECT_EQ(decodePercentEscapes(u"%B0%A1.png", 1), u"\uAC00.png");     // CP949
  EXPECT_EQ(decodePercentEscapes(u"%EA%B0%80.png", 3), u"\uAC00.png");  // UTF-8
  // A decoded zero byte ends the text.
  EXPECT_EQ(decodePercentEscapes(u"a%00b", 3), u"a");
}

TEST(TextValues, RomanAndAlphabeticNumerals) {
  const std::pair<int32_t, std::u16string_view> roman[] = {{1994, u"MCMXCIV"}, {4000, u"MMMM"}, {4, u"IV"},
                                                           {49, u"XLIX"},      {0, u""},        {-3, u""}};
  for (const auto& [n, text] : roman) EXPECT_EQ(romanNumeral(n), text) << n;
  // Letters count in base 26 without a zero digit: 52 is 1 x 26 + 26, hence "AZ", and 703 is 676 +
  // 26 + 1, hence "AAA".
  const std::pair<int32_t, std::u16string_view> alphabetic[] = {{1, u"A"},   {26, u"Z"},   {27, u"AA"},   {52, u"AZ"},
                                                                {53, u"BA"}, {702, u"ZZ"}, {703, u"AAA"}, {0, u""}};
  for (const auto& [n, text] : alphabetic) EXPECT_EQ(alphabeticNumeral(n), text) << n;
}

}  // namespace
}  // namespace Qorin
