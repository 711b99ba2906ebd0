// Style records: single properties with their codes, shorthands, group
// merges and inherit resolutions.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "corvel/style_record.h"
#include "platform/text.h"

namespace Qorin {
namespace {

using Declarations = std::vector<std::pair<std::u16string_view, std::u16string_view>>;

// The pairs are applied from first to last to one fresh record, so a test that names a property
// twice checks what the second value does to the state the first one left. Reordering the pairs in
// a test changes its meaning.
StyleRecord styled(const Declarations& declarations) {
  StyleRecord record;
  for (const auto& [name, value] : declarations) record.applyProperty(name, value);
  return record;
}

TEST(StyleRecord, KeywordCodesFollowTheTables) {
  EXPECT_EQ(styled({{u"float", u"left"}, {u"float", u"none"}}).box.floatCode, 0);
  EXPECT_EQ(styled({{u"float", u"RIGHT"}}).box.floatCode, 2);
  EXPECT_EQ(styled({{u"clear", u"both"}}).box.clearCode, 5);
  EXPECT_EQ(styled({{u"clear", u"left"}, {u"clear", u"none"}}).box.clearCode, 0);
  EXPECT_EQ(styled({{u"position", u"relative"}, {u"position", u"fixed"}}).box.positionCode, 0);
  // `visible` does not clear the flag that `hidden` set: the two declarations together still give
  // 1.
  EXPECT_EQ(styled({{u"overflow", u"hidden"}, {u"overflow", u"visible"}}).box.overflowHidden, 1);
  EXPECT_EQ(styled({{u"border-top-style", u"groove"}}).box.border[kSideTop].style, 11);
  // Both `none` and `hidden` give -1, not 0, because 0 is the code of `solid`. Code that asks
  // whether a side has a style must compare with -1 and not test for zero.
  EXPECT_EQ(styled({{u"border-top-style", u"none"}}).box.border[kSideTop].style, -1);
  EXPECT_EQ(styled({{u"border-top-style", u"hidden"}}).box.border[kSideTop].style, -1);
  EXPECT_EQ(styled({{u"text-align", u"justify"}}).text.alignCode, 8);
  EXPECT_EQ(styled({{u"white-space", u"pre-line"}}).text.whiteSpaceCode, 4);
  EXPECT_EQ(styled({{u"word-break", u"keep-all"}}).text.wordBreakCode, 1);
  EXPECT_EQ(styled({{u"page-break-before", u"always"}, {u"page-break-after", u"right"}}).pageBreak.afterCode, 3);
  // The shorthand finds the marker among its other words. As with border styles, 0 is a real
  // marker, `square`, and a list without a marker has -1.
  EXPECT_EQ(styled({{u"list-style", u"square inside"}}).list.markerCode, 0);
  EXPECT_EQ(styled({{u"list-style-type", u"none"}}).list.markerCode, -1);
  EXPECT_EQ(styled({{u"list-style-type", u"upper-roman"}}).list.markerCode, 6);

  // Text and code are separate fields: after `flex` the text holds the new keyword while the code
  // reads 1. Whoever needs the exact keyword has to read the text.
  StyleRecord display = styled({{u"display", u"block"}, {u"display", u"flex"}});
  EXPECT_EQ(display.box.display, u"flex");
  EXPECT_EQ(display.box.displayCode, 1);
}

TEST(StyleRecord, NormalAndNoneResetWeightItalicDecorationAndTransform) {
  EXPECT_EQ(styled({{u"font-weight", u"bold"}, {u"font-weight", u"normal"}}).font.weightValue, 400);
  // Relative weights are not worked out from a parent's weight: `bolder` alone gives 700, and
  // `lighter` after `bold` leaves 700.
  EXPECT_EQ(styled({{u"font-weight", u"bolder"}}).font.weightValue, 700);
  EXPECT_EQ(styled({{u"font-weight", u"bold"}, {u"font-weight", u"lighter"}}).font.weightValue, 700);
  EXPECT_EQ(styled({{u"font-style", u"italic"}, {u"font-style", u"normal"}}).font.italicCode, 0);
  EXPECT_EQ(styled({{u"text-decoration", u"underline"}, {u"text-decoration", u"none"}}).font.decorationCode, 0);
  EXPECT_EQ(styled({{u"text-transform", u"uppercase"}, {u"text-transform", u"none"}}).text.transformCode, 0);
}

TEST(StyleRecord, ImportantMarkerIsDroppedBeforeTheValueIsApplied) {
  StyleRecord record = styled({{u"display", u"none !important"}, {u"color", u"red !important"}});
  EXPECT_EQ(record.box.display, u"none");
  EXPECT_EQ(record.box.displayCode, 14);
  EXPECT_EQ(record.font.color, u"red");
  // Red sits in the low byte, so this is the same value as RGB(255, 0, 0), and not the 0xFF0000
  // that a style sheet's #ff0000 suggests.
  EXPECT_EQ(record.font.colorValue, 0x0000FFu);
  StyleRecord margins = styled({{u"margin", u"0 !important"}});
  // The marker has to go before the value is split into sides. Left in, it would count as a second
  // token, and the left and right margins would not be "0".
  for (int side = 0; side < 4; ++side) EXPECT_EQ(margins.box.margin[side], u"0");
}

TEST(StyleRecord, ColourAlsoFillsEmptyBorderColours) {
  StyleRecord record = styled({{u"color", u"green"}});
  for (const BorderSide& side : record.box.border) EXPECT_EQ(side.color, RGB(0, 128, 0));
  // The border colour is set first here, so all four sides are already filled when `color`
  // arrives; it then changes the font's colour and leaves the red borders alone.
  record = styled({{u"border-color", u"red"}, {u"color", u"green"}});
  EXPECT_EQ(record.font.colorValue, RGB(0, 128, 0));
  for (const BorderSide& side : record.box.border) EXPECT_EQ(side.color, RGB(255, 0, 0));
  StyleRecord none = styled({{u"background-color", u"transparent"}, {u"background-color", u"inherit"}});
  EXPECT_TRUE(none.background.colorText.empty());
  EXPECT_EQ(none.background.color, kNoColor);
}

TEST(Shorthands, FourSidesFromOneToFiveTokens) {
  StyleRecord one = styled({{u"margin", u"0"}});
  EXPECT_EQ(one.box.margin, (std::array<SharedText, 4>{u"0", u"0", u"0", u"0"}));
  StyleRecord two = styled({{u"padding", u"1em 2em"}});  // top/bottom 1em, left/right 2em
  EXPECT_EQ(two.box.padding, (std::array<SharedText, 4>{u"1em", u"2em", u"1em", u"2em"}));
  StyleRecord three = styled({{u"margin", u"1px 2px 3px"}});
  // With three tokens the left side reuses the right side's: 1px on top, 3px at the bottom and 2px
  // on both sides.
  EXPECT_EQ(three.box.margin, (std::array<SharedText, 4>{u"1px", u"2px", u"3px", u"2px"}));
  // The fifth token is ignored. `groove` would show as code 11, but the four sides hold 0, 1, 2
  // and 10 for `solid`, `dashed`, `dotted` and `double`.
  StyleRecord five = styled({{u"border-style", u"solid dashed dotted double groove"}});
  EXPECT_EQ(five.box.border[kSideTop].style, 0);
  EXPECT_EQ(five.box.border[kSideRight].style, 1);
  EXPECT_EQ(five.box.border[kSideBottom].style, 2);
  EXPECT_EQ(five.box.border[kSideLeft].style, 10);
}

TEST(Shorthands, BorderColourCopiesTheTopSidesEarlierText) {
  // The shorthand's value is no colour, so what reaches the other three sides is the blue that the
  // top side had before, both as text and as a number.
  StyleRecord record = styled({{u"border-top-color", u"blue"}, {u"border-color", u"nonsense"}});
  for (const BorderSide& side : record.box.border) {
    EXPECT_EQ(side.colorText, u"blue");
    EXPECT_EQ(side.color, RGB(0, 0, 255));
  }
}

TEST(Shorthands, BorderSideTakesStyleColourAndWidth) {
  BorderSide top = styled({{u"border-top", u"1px solid red"}}).box.border[kSideTop];
  EXPECT_EQ(top.widthText, u"1px");
  EXPECT_EQ(top.style, 0);
  EXPECT_EQ(top.color, RGB(255, 0, 0));
  // A style without width or colour brings in the defaults 3px and black. A width alone, as in the
  // next case, brings in neither a style nor a colour.
  top = styled({{u"border-top", u"solid"}}).box.border[kSideTop];
  EXPECT_EQ(top.widthText, u"3px");
  EXPECT_EQ(top.colorText, u"black");
  top = styled({{u"border-top", u"1px"}}).box.border[kSideTop];
  EXPECT_EQ(top.widthText, u"1px");
  EXPECT_EQ(top.style, -1);
  EXPECT_TRUE(top.colorText.empty());
  // "white" is never taken as a colour here: it lands in the width.
  top = styled({{u"border-top", u"1px solid white"}}).box.border[kSideTop];
  EXPECT_EQ(top.widthText, u"white");
  EXPECT_EQ(top.colorText, u"black");
  StyleRecord all = styled({{u"border", u"2px dotted #00f"}});
  for (const BorderSide& side : all.box.border) EXPECT_EQ(side.color, RGB(0, 0, 255));
}

TEST(Shorthands, BackgroundSetsOnlyTheColour) {
  EXPECT_EQ(styled({{u"background", u"url(a.png) no-repeat #ccc"}}).background.color, RGB(0xCC, 0xCC, 0xCC));
  // Not every CSS colour name is taken: `white` and `burlywood` leave kNoColor just as the
  // position word `center` does, while `navy` and the hex forms are found, even as the last token.
  EXPECT_EQ(styled({{u"background", u"white"}}).background.color, kNoColor);
  EXPECT_EQ(styled({{u"background", u"burlywood"}}).background.color, kNoColor);
  EXPECT_EQ(styled({{u"background", u"center"}}).background.color, kNoColor);
  EXPECT_EQ(styled({{u"background", u"#fff"}}).background.color, RGB(255, 255, 255));
  EXPECT_EQ(styled({{u"background", u"bg.png 0 0 navy"}}).background.color, RGB(0, 0, 128));
}

TEST(Shorthands, FontReadsStyleWeightSizeLineHeightAndFamilies) {
  FontStyle font = styled({{u"font", u"bold 12px serif"}}).font;
  EXPECT_EQ(font.weightValue, 700);
  EXPECT_EQ(font.size, u"12px");
  EXPECT_EQ(font.family, u"serif");
  font = styled({{u"font", u"italic small-caps 12px Georgia"}}).font;
  EXPECT_EQ(font.italicCode, 1);
  EXPECT_EQ(font.smallCapsCode, 1);
  EXPECT_EQ(font.size, u"12px");
  EXPECT_EQ(font.family, u"Georgia");
  font = styled({{u"font", u"small-caps bold 1em serif"}}).font;
  EXPECT_EQ(font.smallCapsCode, 1);
  EXPECT_EQ(font.weightValue, 700);
  EXPECT_EQ(font.size, u"1em");
  EXPECT_EQ(font.family, u"serif");
  // As the CSS parser hands it over, the slash is a token of its own; the
  // line height after it is no family, and a family's name is no size.
  struct Case {
    // An empty lineHeight means that none may be set. The family is expected as the whole rest of
    // the value, with the blanks around its commas kept.
    std::u16string_view value, size, lineHeight, family;
  } cases[] = {
      {u"12px / 1.5 serif", u"12px", u"1.5", u"serif"},
      {u"24px / 48px serif", u"24px", u"48px", u"serif"},
      {u"14px/2 sans", u"14px", u"2", u"sans"},
      {u"14px /2 sans", u"14px", u"2", u"sans"},
      {u"bold 1.5em / normal Gentium , Times New Roman , serif", u"1.5em", u"normal",
       u"Gentium , Times New Roman , serif"},
      {u"small Palatino", u"small", u"", u"Palatino"},
  };
  for (const Case& c : cases) {
    font = styled({{u"font", c.value}}).font;
    EXPECT_EQ(font.size, c.size) << lumeno::utf16ToUtf8(c.value);
    EXPECT_EQ(font.lineHeight, c.lineHeight) << lumeno::utf16ToUtf8(c.value);
    EXPECT_EQ(font.family, c.family) << lumeno::utf16ToUtf8(c.value);
  }
  // Without a size or a family it is no font, and sets nothing.
  for (std::u16string_view value : {u"12px", u"bold serif", u"12px /"}) {
    font = styled({{u"font", value}}).font;
    // Each value has only some of the parts, so both fields are checked: the 12px of a value
    // without a family must not be kept on its own.
    EXPECT_EQ(font.size, u"") << lumeno::utf16ToUtf8(value);
    EXPECT_EQ(font.family, u"") << lumeno::utf16ToUtf8(value);
  }
}

TEST(GroupMerges, FontMergeSkipsRelativeSizes) {
  FontStyle target = styled({{u"font-size", u"10px"}}).font;
  // The em size is neither copied nor multiplied out to 20px; the target keeps its 10px, and the
  // same holds for the percentage below. Only the absolute 14px replaces it.
  mergeFontStyle(target, styled({{u"font-size", u"2em"}}).font);
  EXPECT_EQ(target.size, u"10px");
  mergeFontStyle(target, styled({{u"font-size", u"50%"}}).font);
  EXPECT_EQ(target.size, u"10px");
  mergeFontStyle(target, styled({{u"font-size", u"14px"}, {u"font-weight", u"bold"}}).font);
  EXPECT_EQ(target.size, u"14px");
  EXPECT_EQ(target.weightValue, 700);
}

TEST(GroupMerges, ListStyleDecidesOverListStyleType) {
  ListStyle target;
  mergeListStyle(target, styled({{u"list-style-type", u"square"}, {u"list-style", u"circle"}}).list);
  // `square` has code 0 and `circle` code 1, so a 1 here can only come from the `list-style`
  // value.
  EXPECT_EQ(target.markerCode, 1);
}

TEST(InheritResolution, TakesTheParentsTextWhereTheElementSaysInherit) {
  BoxStyle element = styled({{u"overflow", u"inherit"}, {u"max-width", u"inherit"}, {u"margin-top", u"INHERIT"}}).box;
  BoxStyle parent = styled({{u"overflow", u"hidden"}, {u"max-width", u"10px"}, {u"margin-top", u"3px"}}).box;
  // The resolution covers only some properties. Overflow and the top margin take the parent's
  // values, the keyword matching in any case, but max-width still holds the word `inherit`
  // afterwards, so its readers must expect it.
  resolveInheritedBox(element, parent);
  EXPECT_EQ(element.overflowHidden, 1);
  EXPECT_EQ(element.maxWidth, u"inherit");
  EXPECT_EQ(element.margin[kSideTop], u"3px");
  PageBreakStyle breaks = styled({{u"page-break-before", u"inherit"}}).pageBreak;
  resolveInheritedPageBreak(breaks, styled({{u"page-break-before", u"always"}}).pageBreak);
  EXPECT_EQ(breaks.beforeCode, 1);
}

TEST(StyleRecord, AssignmentKeepsTheSelectorParts) {
  StyleRecord target(u"p");
  target.parts.push_back({u"p", u"", {}});
  StyleRecord source = styled({{u"color", u"red"}});
  // Assignment copies the styles but not the parts: the source has none, yet the target keeps its
  // one part. The copy constructor below does carry the parts over.
  target = source;
  EXPECT_EQ(target.parts.size(), 1u);
  EXPECT_EQ(target.font.color, u"red");
  StyleRecord copy(target);
  EXPECT_EQ(copy.parts.size(), 1u);
}

// Records share their texts: one merged or copied from another, then set
// again, never changes the other, whichever side is set.
TEST(StyleRecord, ACopiedRecordKeepsItsOwnValues) {
  StyleRecord rule = styled({{u"margin", u"1em 2em"}, {u"font-family", u"Gothic"}, {u"display", u"inline-block"}});
  StyleRecord element = rule;
  BoxStyle merged;
  // The merge must come before the changes below, since the test checks that `merged` keeps the
  // rule's earlier display and margins.
  mergeBoxStyle(merged, rule.box);
  element.applyProperty(u"margin-left", u"3px");
  rule.applyProperty(u"font-family", u"Serif");
  rule.applyProperty(u"display", u"none");
  setMargin(merged, kSideTop, u"");
  // `margin-left` changes index 1, so the array runs top, left, bottom, right and not in the order
  // of the CSS shorthand. The other array checks have equal left and right values and cannot show
  // this; use the kSide constants to pick a side.
  EXPECT_EQ(element.box.margin, (std::array<SharedText, 4>{u"1em", u"3px", u"1em", u"2em"}));
  EXPECT_EQ(rule.box.margin, (std::array<SharedText, 4>{u"1em", u"2em", u"1em", u"2em"}));
  EXPECT_EQ(element.font.family, u"Gothic");
  EXPECT_EQ(element.box.display, u"inline-block");
  EXPECT_EQ(element.box.displayCode, kDisplayInlineBlock);
  EXPECT_EQ(merged.display, u"inline-block");
  // An empty text clears only this side of `merged`; the rule it was merged from still has 1em on
  // top.
  EXPECT_TRUE(merged.margin[kSideTop].empty());
  EXPECT_EQ(merged.margin[kSideLeft], u"2em");
  // A new record still starts with an empty family, so setting texts on other records has not
  // leaked into the default value.
  EXPECT_TRUE(StyleRecord().font.family.empty());
}

}  // namespace
}  // namespace Qorin
