// The CSS scanner: inputs and the kinds and texts of the tokens they give.
#include <gtest/gtest.h>

#include <string>

#include "css_scanner.h"
#include "platform/text.h"

namespace Qorin {
namespace {

// All tokens of `text` as "kind:text" joined by single spaces.
std::string scanAll(std::u16string_view text) {
  CCssScanner scanner(text.data(), text.size());
  std::string out;
  // The bound turns a scanner that never reports the end into a failed comparison instead of a
  // hang. It also drops tokens past the hundredth, so a row must stay below that; the longest here
  // gives 19.
  for (int guard = 0; guard < 100; ++guard) {
    const CssToken& token = scanner.nextToken();
    if (token.kind == kCssEnd) break;
    if (!out.empty()) out += ' ';
    // Kinds are printed as their numeric values, so renumbering the token enum breaks the table. A
    // whitespace token is expected with empty text: "url x" gives "1:url", "18:" and "1:x", with
    // one joining space between them.
    out += std::to_string(token.kind) + ":" + lumeno::utf16ToUtf8(token.text);
  }
  return out;
}

struct Case {
  // Built from a bare literal, the view stops at the first zero character, so input holding one
  // needs a test of its own.
  std::u16string_view input;
  std::string tokens;
};

// Texts are expected with escapes decoded. In the row a\1234567 the escape takes six hex digits,
// 0x123456, of which the low 16 bits, U+3456, are kept; the 7 then stands for itself.
const Case kCases[] = {
    {u"! IMPORTANT", "34:!IMPORTANT"},
    {u"!imp x", "0:!imp 18: 1:x"},
    {u"-5px", "113:-5px"},
    {u"+5px", "40:+ 113:5px"},
    {u"10PX", "113:10PX"},
    {u"10pxx", "6:10pxx"},
    {u"10e3", "6:10e3"},
    {u"10ms", "110:10ms"},
    {u"2s 3khz 4deg", "115:2s 18: 108:3khz 18: 102:4deg"},
    {u"5%", "5:5%"},
    {u"5.", "0:5."},
    {u"1.5.2", "0:1.5 53:.2"},
    {u"-1.25", "53:-1.25"},
    {u".5em", "103:.5em"},
    {u"a.b", "1:a 36:. 1:b"},
    {u"@Media", "23:@Media"},
    {u"@mediaquery", "23:@media 1:query"},
    {u"@-x", "0:@ 1:-x"},
    {u"@font-face @FONT-FACE @import @page @charset",
     "21:@font-face 18: 21:@FONT-FACE 18: 22:@import 18: 24:@page 18: 20:@charset"},
    {u"@fontface", "0:@font 1:face"},
    {u"@namespace", "2:@namespace"},
    {u"a\\41 b", "1:aAb"},
    {u"a\\9", "1:a\t"},
    {u"a\\1234567",
     "1:a\u3456"
     "7"},
    {u"\"a\\\"b\"", "3:\"a\"b\""},
    {u"'open", "0:'open"},
    {u"url( 'a b.png' )", "7:url('a b.png')"},
    {u"url(x.png)", "7:url(x.png)"},
    {u"URL(x.png", "0:URL(x.png"},
    {u"url x", "1:url 18: 1:x"},
    {u"rgb(1)", "25:rgb( 52:1 15:)"},
    {u"u+00-ff", "8:u+00-ff"},
    {u"U+4??", "8:U+4??"},
    {u"u+", "0:u+"},
    {u"<!-- x -->", "9:<!-- 18: 1:x 18: 10:-->"},
    {u"<!x", "0:<! 1:x"},
    {u"< a", "43:< 18: 1:a"},
    {u"/* c */x", "19:/* c */ 1:x"},
    {u"/* open", "0:/* open"},
    {u"a/b", "1:a 37:/ 1:b"},
    {u"#id #", "4:#id 18: 4:#"},
    {u"$= *= ^= ~= |= $ * ^ ~ |",
     "29:$= 18: 30:*= 18: 28:^= 18: 26:~= 18: 27:|= 18: 33:$ 18: 46:* 18: 42:^ 18: 48:~ 18: 49:|"},
    {u";{}()[]=>,:`", "11:; 12:{ 13:} 14:( 15:) 16:[ 17:] 32:= 44:> 38:, 39:: 47:`"},
    {u"% & ?", "0:% 18: 0:& 18: 0:?"},
    {u"- -- -x", "41:- 18: 0:-- 18: 1:-x"},
    {u"\x01x", "0:\x01 1:x"},
    {u"\u00e9t\u00e9", "1:\u00e9t\u00e9"},
};

TEST(CssScanner, YieldsTheKindsAndTextsOfTheTable) {
  for (const Case& c : kCases) EXPECT_EQ(scanAll(c.input), c.tokens) << lumeno::utf16ToUtf8(c.input);
}

TEST(CssScanner, AZeroCharacterEndsTheInput) {
  // The explicit length keeps the zero and the b in the string; without it the string would be
  // just "a" and the test would prove nothing.
  std::u16string text(u"a\0b", 3);
  EXPECT_EQ(scanAll(text), "1:a");
}

TEST(CssScanner, KeepsAnsweringEndAfterTheEnd) {
  std::u16string text = u"a";
  CCssScanner scanner(text.data(), text.size());
  EXPECT_EQ(scanner.nextToken().kind, kCssIdent);
  EXPECT_EQ(scanner.nextToken().kind, kCssEnd);
  // The second request past the end is the one that matters here, as scanAll stops at the first.
  EXPECT_EQ(scanner.nextToken().kind, kCssEnd);
}

}  // namespace
}  // namespace Qorin
