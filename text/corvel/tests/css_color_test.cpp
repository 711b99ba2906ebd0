// Colour texts and the COLORREF values they give.
#include <gtest/gtest.h>

#include "corvel/css_color.h"
#include "platform/text.h"

namespace Qorin {
namespace {

// Checks parseCssColor row by row against a table of texts and the values they must give, and pins
// how many colour names are known.
struct Case {
  std::u16string_view text;
  COLORREF color;
};

// A COLORREF holds red in its low byte, so #102030 gives 0x00302010. Components keep only their
// low 8 bits: 300 gives 44 and -1 gives 255.
const Case kCases[] = {
    {u"#FFF", 0x00FFFFFF},
    {u"#fff", 0x00FFFFFF},
    {u"white", 0x00FFFFFF},
    {u"  red \t", 0x000000FF},
    {u"RED", 0x000000FF},
    {u"#102030", 0x00302010},
    {u"abcdef", 0x00EFCDAB},
    {u"ABCDEF", 0x00EFCDAB},
    {u"#12345", RGB(0, 35, 69)},
    {u"rgb(255, 0, 0)", 0x000000FF},
    {u"rgb(300,0,0)", RGB(44, 0, 0)},
    {u"rgba(1,2,3,0.5)", 0x00030201},
    {u"rgb(10%,0,0)", RGB(10, 0, 0)},
    {u"rgb(-1,0,0)", RGB(255, 0, 0)},
    {u"rgb(1,2)", RGB(1, 0, 0)},
    {u"grey", RGB(128, 128, 128)},
    {u"gray", RGB(128, 128, 128)},
    {u"aliceblue", RGB(240, 248, 255)},
    {u"rebeccapurple", kNoColor},
    {u"yellowgreen", RGB(154, 205, 50)},
    // A bare six-character text is a colour only when it is all hex digits.
    {u"center", kNoColor},
    {u"repeat", kNoColor},
    {u"transparent", kNoColor},
    {u"inherit", kNoColor},
    {u"none", kNoColor},
    {u"", kNoColor},
    {u"#ff", kNoColor},
    {u"red !important", kNoColor},
};

TEST(CssColor, ReadsKeywordsHexAndRgbForms) {
  for (const Case& c : kCases) EXPECT_EQ(parseCssColor(c.text), c.color) << lumeno::utf16ToUtf8(c.text);
}

// The count changes with any name added, such as rebeccapurple, which the table above expects to
// be unknown.
TEST(CssColor, KnowsTheOneHundredFortySevenKeywords) { EXPECT_EQ(namedColorCount(), 147u); }

}  // namespace
}  // namespace Qorin
