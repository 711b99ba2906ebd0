// The style sheet and the styles built from it: selectors and the cursor,
// property look-up by whole name, the property table, the default style,
// role look-up, the fonts a style makes, and hostile sheets.
#include <gtest/gtest.h>

#include "xmlbook_testing/book_builder.h"

namespace Qorin {
namespace {

using testing::u16;
using testing::u8;

// The sheet text must be set before BuildStyles, which turns it into book->styles. A book builds
// its styles once, so each test case that needs another sheet, type or file name makes a new book
// here.
std::unique_ptr<QzxBook> styledBook(std::string_view sheet, int32_t type = 3, std::u16string fileName = u"b.qzx") {
  auto book = std::make_unique<QzxBook>();
  book->type = type;
  book->fileName = std::move(fileName);
  book->styleSheet.SetText(u16(sheet));
  QzxFixedMeasureContext context;
  EXPECT_TRUE(book->BuildStyles(context));
  return book;
}

TEST(QzxStyleSheet, SelectorsCursorAndRuleCount) {
  QzxStyleSheet sheet;
  // The count of 4 takes in the unnamed rule and the last one, whose block never closes. The byte
  // order mark and the blanks around a selector are not part of its name.
  EXPECT_TRUE(sheet.SetText(u"\uFEFF a {x:1;}\n b{y:2;} {z:3;} c {"));
  EXPECT_FALSE(sheet.SetText(u"other{}"));
  EXPECT_EQ(sheet.RuleCount(), 4);
  EXPECT_EQ(u8(sheet.FirstSelector()), "a");
  EXPECT_EQ(u8(sheet.NextSelector()), "b");
  // An empty result is ambiguous: here it is the unnamed rule, two calls later it is the end of
  // the sheet. A loop that stops at the first empty selector would miss "c", so RuleCount has to
  // bound the walk.
  EXPECT_EQ(u8(sheet.NextSelector()), "");
  EXPECT_EQ(u8(sheet.NextSelector()), "c");
  EXPECT_EQ(u8(sheet.NextSelector()), "");
  // A property look-up moves the same cursor that NextSelector uses. It is left on the opening
  // brace of "b", so a walk over the selectors that is interrupted by GetProperty goes on from the
  // rule looked up.
  EXPECT_EQ(u8(sheet.GetProperty(u"b", u"y")), "2");
  EXPECT_EQ(sheet.Text()[sheet.cursor()], u'{');
  EXPECT_EQ(u8(sheet.NextSelector()), "");  // after b comes the unnamed rule

  // A sheet of only seven characters counts as having no rules, although its single rule is well
  // formed.
  QzxStyleSheet shortSheet;
  shortSheet.SetText(u"a{b:c;}");
  EXPECT_EQ(shortSheet.RuleCount(), 0);
  EXPECT_EQ(u8(shortSheet.FirstSelector()), "");
  EXPECT_EQ(u8(shortSheet.GetProperty(u"a", u"b")), "");
}

TEST(QzxStyleSheet, PropertiesAreFoundByWholeName) {
  QzxStyleSheet sheet;
  sheet.SetText(
      u"p{background-color: #ffffff; color : #000000 ;font-size:12pt}\n"
      u"p{color:red;}\nq{ text-indent:4px; x-color:1; missing:}\nr{a:1;");
  struct Case {
    const char16_t* selector;
    const char16_t* name;
    const char* value;
  };
  // The sheet has two "p" rules and the first one answers: "color" gives #000000, not red. Blanks
  // around names and values are dropped.
  const Case cases[] = {
      {u"p", u"color", "#000000"},           // not the end of background-color
      {u"p", u"background-color", "#ffffff"},
      {u"p", u"font-size", ""},              // no ";" before the block ends
      {u"q", u"text-indent", "4px"},
      {u"q", u"color", ""},
      {u"q", u"missing", ""},
      {u"P", u"color", ""},                  // selectors match exactly
      {u"r", u"a", ""},                      // the block never closes
      {u"", u"color", ""},
      {u"p", u"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(u8(sheet.GetProperty(c.selector, c.name)), c.value) << u8(c.selector) << " " << u8(c.name);
}

TEST(QzxStyles, PropertyTable) {
  // Five rules give six styles, because index 0 is the default style and the rules follow in sheet
  // order.
  auto book = styledBook(
      ".title{font-size:14pt;font-weight:bold;}\n"
      "big{font-size:12pt;font-style:italic;text-decoration:underline;text-align:center;color:#FF8000;text-indent:20PX;}\n"
      "plain{color:FF8000;text-indent:2em;text-decoration:line-through;text-align:right;}\n"
      "both{text-decoration:underline line-through;text-align:left;color:#GG0000;font-size:12;}\n"
      "face{font-family:0123456789012345678901234567890123456789;}\n");
  ASSERT_EQ(book->styles.size(), 6u);
  struct Expected {
    const char* name;
    int32_t height;
    int32_t bold, italic, underline, strikeOut;
    int alignment;
    COLORREF colour;
    int32_t indent;
  };
  // Point sizes become heights by 4/3, rounded: 14pt is 18.67, so 19, and 12pt is 16. In "both",
  // the two decorations in one value match neither keyword, and the bad hex digits leave the
  // colour 0. In "plain", a colour without "#" is accepted but an indent in em gives 0.
  const Expected expected[] = {
      {"LumenoDefaultStyle", 15, 0, 0, 0, 0, 1, 0, 0},
      {".title", 19, 1, 0, 0, 0, 1, 0, 0},
      {"big", 16, 0, 1, 1, 0, 2, RGB(0xFF, 0x80, 0x00), 20},
      {"plain", 15, 0, 0, 0, 1, 3, RGB(0xFF, 0x80, 0x00), 0},
      {"both", 0, 0, 0, 0, 0, 1, 0, 0},  // "12" loses its digits with the unit
      {"face", 15, 0, 0, 0, 0, 1, 0, 0},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    const QzxStyle& style = book->styles[i];
    const Expected& e = expected[i];
    EXPECT_EQ(u8(style.name), e.name);
    EXPECT_EQ(style.font.lfHeight, e.height) << e.name;
    EXPECT_EQ(style.height, uint8_t(e.height)) << e.name;
    EXPECT_EQ(style.bold, e.bold) << e.name;
    EXPECT_EQ(style.font.lfWeight, e.bold ? FW_BOLD : FW_NORMAL) << e.name;
    EXPECT_EQ(style.italic, e.italic) << e.name;
    EXPECT_EQ(style.underline, e.underline) << e.name;
    EXPECT_EQ(style.strikeOut, e.strikeOut) << e.name;
    EXPECT_EQ(style.alignment, e.alignment) << e.name;
    EXPECT_EQ(style.color, e.colour) << e.name;
    EXPECT_EQ(style.indent, e.indent) << e.name;
  }
  // Roles match without regard to case, but the leading dot is part of the name. A role that
  // matches no style falls back to index 0, the default style.
  EXPECT_EQ(book->StyleIndexOfRole(u".TITLE"), 1);
  EXPECT_EQ(book->StyleIndexOfRole(u"title"), 0);
  EXPECT_EQ(u8(book->styles[5].face), "0123456789012345678901234567890123456789");
  // The style keeps the whole 40-character face name, while the font structure has room for 32
  // units including the terminator, so 31 characters remain.
  EXPECT_EQ(u8(book->styles[5].font.lfFaceName), "0123456789012345678901234567890");
  EXPECT_EQ(u8(book->styles[1].face), "나눔명조");
  EXPECT_FALSE(book->BuildStyles(QzxFixedMeasureContext()));
}

TEST(QzxStyles, MinimumSizeInPackagesNamedA) {
  struct Case {
    int32_t type;
    const char16_t* fileName;
    int32_t height;
  };
  // 8pt gives 10.67, so 11. The height is raised to 13, the same as 10pt would give, only where
  // type 4 or 6 meets a file name starting with "a" in either case; type 5 and type 3 keep 11
  // despite such a name.
  const Case cases[] = {{4, u"abc.qzb", 13}, {6, u"Abc.qzp", 13}, {5, u"abc.qzz", 11}, {4, u"book.qzb", 11}, {3, u"a.qzx", 11}};
  for (const Case& c : cases) {
    auto book = styledBook("small{font-size:8pt;}", c.type, c.fileName);
    ASSERT_EQ(book->styles.size(), 2u);
    EXPECT_EQ(book->styles[1].font.lfHeight, c.height) << u8(c.fileName);
  }
}

TEST(QzxStyles, DefaultStyleFollowsTheBaseFont) {
  QzxBook book;
  EXPECT_EQ(book.defaultFont.lfHeight, 15);
  EXPECT_EQ(u8(book.defaultFont.lfFaceName), "나눔명조");
  LOGFONTW base;
  base.lfHeight = -20;
  base.lfWeight = FW_BOLD;
  base.lfItalic = 1;
  std::u16string face = u"나눔고딕";
  std::copy(face.begin(), face.end(), base.lfFaceName);
  book.styleSheet.SetText(u"a{font-weight:bold;}");
  QzxFixedMeasureContext context;
  book.BuildStyles(context);
  EXPECT_TRUE(book.SetDefaultFont(base));
  // Replaces style 0 in place, so the style made from the sheet keeps index 1. The base font's
  // height, face and italic carry over, but its bold weight does not.
  book.SetDefaultStyle();
  ASSERT_EQ(book.styles.size(), 2u);
  const QzxStyle& style = book.styles[0];
  EXPECT_EQ(u8(style.name), "LumenoDefaultStyle");
  EXPECT_EQ(u8(style.face), "나눔고딕");
  EXPECT_EQ(style.font.lfHeight, -20);
  EXPECT_EQ(style.bold, 0);
  EXPECT_EQ(style.italic, 1);
  EXPECT_EQ(u8(book.styles[1].name), "a");

  // A font from style 1 sized by style 0 keeps style 1's weight.
  const LOGFONTW made = book.styles[1].CreateFont(&book.styles[0]);
  // Style 0 is italic and not bold, style 1 the reverse, so these values tell which style each
  // part follows: height as in style 0, weight and italic as in style 1.
  EXPECT_EQ(made.lfHeight, -20);
  EXPECT_EQ(u8(made.lfFaceName), "나눔고딕");
  EXPECT_EQ(made.lfWeight, FW_BOLD);
  EXPECT_EQ(made.lfItalic, 0);
  EXPECT_EQ(made.lfCharSet, DEFAULT_CHARSET);
}

TEST(QzxStyles, HostileSheets) {
  // 100,000 rules: styles stop where an object's one-byte index ends, and
  // building stays linear.
  std::string sheet;
  for (int i = 0; i < 100000; ++i) sheet += "s" + std::to_string(i) + "{font-size:" + std::to_string(i % 50) + "pt;}\n";
  auto many = styledBook(sheet);
  EXPECT_EQ(many->styles.size(), 256u);
  // The default style takes index 0, so rule s0 is 1 and s254 is 255, the last that fits. s255
  // gets no style and its role falls back to the default.
  EXPECT_EQ(many->StyleIndexOfRole(u"s254"), 255);
  EXPECT_EQ(many->StyleIndexOfRole(u"s255"), 0);

  // Duplicates read the first rule; absurd sizes are bounded.
  auto odd = styledBook("d{font-size:20pt;}\nd{font-size:30pt;}\nhuge{font-size:999999999999pt;text-indent:99999999999px;}\n");
  // Each duplicate rule still gets its own style, so there are four with the default, and a role
  // finds the first of the two.
  ASSERT_EQ(odd->styles.size(), 4u);
  EXPECT_EQ(odd->styles[1].font.lfHeight, odd->styles[2].font.lfHeight);
  EXPECT_EQ(odd->StyleIndexOfRole(u"D"), 1);
  // The size is held to 1000pt, which is 1333 after the 4/3 conversion.
  EXPECT_EQ(odd->styles[3].font.lfHeight, 1333);
  EXPECT_EQ(odd->styles[3].indent, 10000);

  // With unbalanced braces or nothing but blanks, only the presence of the default style is
  // required; the number of further styles is left open.
  for (const char* text : {"{{{{{{{{{{{{", "}}}}}}}}}}}}", "a{b:c;}}{d{e", "\xEF\xBB\xBF          "}) {
    auto book = styledBook(text);
    EXPECT_GE(book->styles.size(), 1u) << text;
  }
}

}  // namespace
}  // namespace Qorin
