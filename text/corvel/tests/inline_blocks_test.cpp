// Inline blocks and auto margins, on layouts made with the fixed-advance
// renderers (17 px font: letters 8 px, spaces 4 px) on a page 300 px wide:
// boxes of their own size stand side by side on the line and wrap as words
// do; pictures and rules of no set width are centred by auto margins.
#include <gtest/gtest.h>

#include "layout_test_support.h"

namespace Qorin {
namespace {

// This width is both what the rows wrap at and what the percentages and centring sums below work
// from: 30% of it is 90 px, and a box 20 px wide is centred at x 140.
constexpr int32_t kPageWidth = 300;

struct RowCase {
  const char* name;
  std::string body;
  size_t boxes;
  // Counted by the test as one plus each change of y between neighbouring boxes, so lines holding
  // only words are not in it.
  size_t lines;  // of boxes
};

// The plain TEST cases below reuse this name without a clash, since googletest registers the
// parameterized ones under "Rows/BoxesInARow".
class BoxesInARow : public testing::TestWithParam<RowCase> {};

// The space after each anchor gives the row its 4 px gap and a place to wrap; the anchors are
// empty, so their size comes from the style sheet alone.
std::string manyIcons(int count) {
  std::string body = "<p>";
  for (int i = 0; i < count; ++i) body += "<a class=\"i\" href=\"#n\"></a> ";
  return body + "</p>";
}

TEST_P(BoxesInARow, StandSideBySideAndWrapAsWordsDo) {
  // A page 2000 px high leaves these few lines far from a page end, so a change of y can only mean
  // wrapping.
  LayoutFixture fixture(kPageWidth, 2000);
  LaidOutDocument laidOut = fixture.layOutBody(
      GetParam().body, "a.i { display: inline-block; width: 25px; height: 25px } span.b { display: inline-block }");
  PageLayout& layout = *laidOut.layout;
  EXPECT_EQ(layoutProblems(*laidOut.document, layout, fixture.package.dictionary()), std::vector<std::string>{});
  // The loop below compares neighbours and so needs document order. Anchors followed by spans keep
  // it only while a case uses one of the two elements, as each does now.
  std::vector<CBlockBox*> boxes = blocksNamed(layout, u"a");
  for (CBlockBox* box : blocksNamed(layout, u"span")) boxes.push_back(box);
  // Stops the test on a wrong count: `lines` starts at 1, so an empty list would otherwise pass
  // for one line.
  ASSERT_EQ(boxes.size(), GetParam().boxes);
  size_t lines = 1;
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_GT(boxes[i]->outerWidth(), 0) << "box " << i << " has its size";
    EXPECT_GT(boxes[i]->outerHeight(), 0) << "box " << i << " has its size";
    EXPECT_GE(boxes[i]->x, 0);
    EXPECT_LE(boxes[i]->x + boxes[i]->outerWidth(), kPageWidth) << "box " << i;
    if (i == 0) continue;
    // Equal y stands for the same line, which relies on the boxes of a case having one height;
    // boxes of mixed heights beside each other could be counted as wrapped.
    if (boxes[i]->y == boxes[i - 1]->y)
      EXPECT_GE(boxes[i]->x, boxes[i - 1]->x + boxes[i - 1]->outerWidth()) << "box " << i;
    else
      EXPECT_GT(boxes[i]->y, boxes[i - 1]->y) << "box " << i << " wraps below";
    if (boxes[i]->y != boxes[i - 1]->y) ++lines;
  }
  EXPECT_EQ(lines, GetParam().lines);
}

// With `manyIcons`, the tenth icon ends at 9 * 29 + 25 = 286 px and an eleventh would end at 315,
// so 24 icons fall into lines of 10, 10 and 4. The text case ends at 212 px and stays on one line.
INSTANTIATE_TEST_SUITE_P(
    Rows, BoxesInARow,
    testing::Values(
        RowCase{"three_icons",
                "<p><a class=\"i\" href=\"#a\"></a><a class=\"i\" href=\"#b\"></a><a class=\"i\" href=\"#c\"></a></p>",
                3, 1},
        // 25 px and a 4 px space each: ten to a line of 300 px.
        RowCase{"wrapping_icons", manyIcons(24), 24, 3},
        RowCase{"boxes_of_text",
                "<p>Words <span class=\"b\">one box</span> and <span class=\"b\">another box</span></p>", 2, 1}),
    [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

TEST(BoxesInARow, ABoxStandsOnItsLineWithTheWordsBesideIt) {
  LayoutFixture fixture(kPageWidth, 2000);
  LaidOutDocument laidOut = fixture.layOutBody("<p>Before <span class=\"b\">inside</span> after</p>",
                                               "span.b { display: inline-block; border: 1px solid #000 }");
  PageLayout& layout = *laidOut.layout;
  EXPECT_EQ(layoutProblems(*laidOut.document, layout, fixture.package.dictionary()), std::vector<std::string>{});
  CBlockBox* box = blocksNamed(layout, u"span").at(0);
  // The outer line is expected first and the line inside the box second.
  const std::vector<IBox*> lines = boxesOfKind(layout, kLineBox);
  CLineBox* outer = static_cast<CLineBox*>(lines.at(0));
  // "Before " is 52 px wide; the box's line of text shares the outer line's baseline.
  EXPECT_EQ(box->x, 52);
  // Six letters of 8 px and a 1 px border on either side: `width` includes the borders.
  EXPECT_EQ(box->width, 6 * 8 + 2);
  CLineBox* inner = static_cast<CLineBox*>(lines.at(1));
  EXPECT_EQ(inner->y + inner->largestAscent, outer->y + outer->largestAscent);
  EXPECT_EQ(lineTexts(layout), (std::vector<std::u16string>{u"Before after", u"inside"}));
}

// The box must break across pages: 40 paragraphs on a page 240 px high, where half a page is 120
// px, have to give more than five pages.
TEST(BoxesInARow, ABoxTallerThanHalfAPageIsLaidOutAsABlock) {
  std::string paragraphs;
  for (int i = 0; i < 40; ++i) paragraphs += "<p>a paragraph of the long box</p>";
  LayoutFixture fixture(kPageWidth, 240);
  LaidOutDocument laidOut =
      fixture.layOutBody("<div class=\"b\">" + paragraphs + "</div>", "div.b { display: inline-block }");
  PageLayout& layout = *laidOut.layout;
  EXPECT_EQ(layoutProblems(*laidOut.document, layout, fixture.package.dictionary()), std::vector<std::string>{});
  EXPECT_GT(layout.pageCount(), 5);
}

struct CentringCase {
  const char* name;
  const char* body;
  const char* css;
  const char16_t* element;
  // The expected outer width in px, from which the test also derives the expected x.
  int32_t width;
};

class AutoMargins : public testing::TestWithParam<CentringCase> {};

// Neither `x` nor `outerWidth()` includes the auto margins: x is the left edge after them, so the
// 150 px picture must stand at 75 and the 90 px rule at 105.
TEST_P(AutoMargins, CentreABoxOfNoSetWidthByWhatItIsDrawnAt) {
  LayoutFixture fixture(kPageWidth, 2000);
  LaidOutDocument laidOut = fixture.layOutBody(GetParam().body, GetParam().css);
  CBlockBox* box = blocksNamed(*laidOut.layout, GetParam().element).at(0);
  EXPECT_EQ(box->outerWidth(), GetParam().width);
  EXPECT_EQ(box->x, (kPageWidth - GetParam().width) / 2);
}

// A max-width is only a limit: 100% and 50% allow 300 and 150 px, yet the 20 px icon keeps its own
// width and is centred by that, while the photo is cut to 150. The figure's margin is zeroed so
// that percentages and centring refer to the full page width.
INSTANTIATE_TEST_SUITE_P(
    Boxes, AutoMargins,
    testing::Values(
        CentringCase{"block_picture", "<figure><img src=\"images/icon.png\"/></figure>",
                     "figure { margin: 0 } figure img { display: block; margin: auto }", u"img", 20},
        CentringCase{"block_picture_within_a_max_width", "<figure><img src=\"images/icon.png\"/></figure>",
                     "figure { margin: 0 } figure img { display: block; margin: auto; max-width: 100% }", u"img", 20},
        CentringCase{"block_picture_within_a_narrower_max_width", "<figure><img src=\"images/icon.png\"/></figure>",
                     "figure { margin: 0 } figure img { display: block; margin: auto; max-width: 50% }", u"img", 20},
        CentringCase{"block_picture_wider_than_its_max_width", "<figure><img src=\"images/photo.png\"/></figure>",
                     "figure { margin: 0 } figure img { display: block; margin: auto; max-width: 50% }", u"img", 150},
        CentringCase{"short_rule", "<p>a</p><hr/><p>b</p>", "hr { width: 30%; margin: auto; border: 0 }", u"hr", 90}),
    [](const testing::TestParamInfo<CentringCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Qorin
