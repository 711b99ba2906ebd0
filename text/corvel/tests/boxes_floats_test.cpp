// Box queries at a point and the placement of floats, on layouts made with
// the fixed-advance renderers (17 px font: letters 8 px, spaces 4 px).
#include <gtest/gtest.h>

#include "layout_test_support.h"

namespace Qorin {
namespace {

// The cast is unchecked, so `kind` must be the one that belongs to Box.
template <typename Box>
std::vector<Box*> boxesOf(PageLayout& layout, int32_t kind) {
  std::vector<Box*> found;
  for (auto& box : layout.boxes)
    if (box->kind == kind) found.push_back(static_cast<Box*>(box.get()));
  return found;
}

// What a point query returned: the box hit, or null, the object's details, and the point as the
// query left it.
struct PointAnswer {
  IBox* box;
  BoxObjectInfo info;
  POINT point;
};

// The query works on the answer's copy of the point, because with `anyX` it may move it. The
// counter starts at 0, so the object indexes in the answer count from the start of this line, not
// of the document.
PointAnswer objectAt(CLineBox& line, POINT point, bool anyX) {
  PointAnswer answer{nullptr, {}, point};
  int32_t counter = 0;
  answer.box = line.getObjectInfoAt(counter, answer.point, answer.info, anyX);
  return answer;
}

TEST(BoxQueries, CountObjectsAcrossInlineBoxes) {
  LayoutFixture fixture(300, 400);
  LaidOutDocument laidOut = fixture.layOutBody("<p>aaaa <b>bb</b> cc</p><p><i>aa<b>bb</b>cc</i></p>");
  auto lines = boxesOf<CLineBox>(*laidOut.layout, kLineBox);
  ASSERT_EQ(lines.size(), 2u);
  // "aaaa " 36 px, "bb" 16 px, " cc" from x 52.
  PointAnswer later = objectAt(*lines[0], POINT{60, lines[0]->y + 5}, false);
  ASSERT_NE(later.box, nullptr);
  // "aaaa " holds objects 0 to 4 and "bb" 5 and 6, so " cc" covers 7 to 9 and its end, 10, is
  // exclusive. The query has to add up the objects inside the inline box to get there.
  EXPECT_EQ(later.info.first, 7);
  EXPECT_EQ(later.info.end, 10);
  EXPECT_EQ(later.info.type, kObjectText);
  EXPECT_EQ(later.info.rect.top, lines[0]->y + lines[0]->largestAscent - 13);
  // Text after a nested inline element inside the same inline element.
  PointAnswer nested = objectAt(*lines[1], POINT{36, lines[1]->y + 5}, false);
  ASSERT_NE(nested.box, nullptr);
  // "aa" and "bb" take 16 px each, so x 36 falls in "cc", which starts at x 32 after four objects.
  // The index restarts at this line although the line before it has ten objects.
  EXPECT_EQ(nested.info.first, 4);
  // Below the line: nothing.
  EXPECT_EQ(objectAt(*lines[1], POINT{36, lines[1]->y + 50}, false).box, nullptr);
}

TEST(BoxQueries, AnyXSnapsToTheFirstOrLastBox) {
  LayoutFixture fixture(300, 400);
  LaidOutDocument laidOut = fixture.layOutBody("<p style=\"text-indent: 40px\">abc <a href=\"n.xhtml\">link</a></p>");
  CLineBox& line = *boxesOf<CLineBox>(*laidOut.layout, kLineBox).at(0);
  PointAnswer before = objectAt(line, POINT{5, line.y + 1}, true);
  ASSERT_NE(before.box, nullptr);
  // The indent leaves nothing at x 5, so the point moves right to the start of the first run.
  EXPECT_EQ(before.point.x, 40);
  EXPECT_EQ(before.info.first, 0);
  PointAnswer after = objectAt(line, POINT{290, line.y + 1}, true);
  ASSERT_NE(after.box, nullptr);
  EXPECT_EQ(after.info.type, kObjectLinkText);
  EXPECT_EQ(*after.info.text, u"n.xhtml");
  // The indent is 40 px, "abc " 28 px and "link" 32 px, so the line's content ends at x 100 and
  // the point snaps to its last pixel, 99.
  EXPECT_EQ(after.point.x, 40 + 28 + 32 - 1);
  int32_t type = 0;
  // The link covers x 68 to 99, so x 80 hits it, while x 41 below lies in "abc ".
  EXPECT_TRUE(line.getObjectTypeAt(POINT{80, line.y + 1}, type));
  EXPECT_EQ(type, kObjectLinkText);
  EXPECT_TRUE(line.isLinkAt(POINT{80, line.y + 1}));
  EXPECT_FALSE(line.isLinkAt(POINT{41, line.y + 1}));
}

TEST(BoxQueries, ImagesAnswerTheirSourceAndRaiseOnlyTheAscent) {
  LayoutFixture fixture(300, 400);
  LaidOutDocument laidOut =
      fixture.layOutBody("<p><a href=\"http://example.com/\"><img src=\"images/icon.png\"/></a></p>");
  CLineBox& line = *boxesOf<CLineBox>(*laidOut.layout, kLineBox).at(0);
  // The 20 x 20 icon stands on the baseline with its whole height above it, so the ascent is 20
  // and nothing is left for the descent.
  EXPECT_EQ(line.largestAscent, 20);
  EXPECT_EQ(line.largestDescent, 0);
  const std::u16string* source = line.getImageAt(POINT{5, line.y + 5});
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(*source, u"images/icon.png");
  int32_t type = 0;
  EXPECT_TRUE(line.getObjectTypeAt(POINT{5, line.y + 5}, type));
  // The enclosing link changes the type reported for the image, though getImageAt still answers
  // with the image's own source.
  EXPECT_EQ(type, kObjectLinkedImage);
}

TEST(BoxQueries, WrappedLinkKeepsItsAddressAndContinuesOnlyTheInnerElement) {
  LayoutFixture fixture(100, 400);
  // Words are 32 px and spaces 4 px, so a third word would end at 104 px in a 100 px line and has
  // to wrap.
  LaidOutDocument laidOut = fixture.layOutBody("<p><a href=\"n.xhtml\"><b>aaaa bbbb cccc dddd</b></a></p>");
  auto inlines = boxesOf<CInlineBox>(*laidOut.layout, kInlineBox);
  ASSERT_GE(inlines.size(), 3u);
  EXPECT_EQ(inlines[0]->element->name, u"a");
  // The first two inline boxes are "a" and the "b" inside it; those from index 2 on were made for
  // the wrapped part. No second "a" box appears there, so the text runs must carry the link
  // address themselves, as the next check confirms.
  for (size_t i = 2; i < inlines.size(); ++i) EXPECT_EQ(inlines[i]->element->name, u"b");
  for (CAnonymousBox* text : boxesOf<CAnonymousBox>(*laidOut.layout, kAnonymousBox)) EXPECT_EQ(text->link, u"n.xhtml");
}

TEST(Floats, LeftFloatsSitSideBySideUntilTheyNoLongerFit) {
  LayoutFixture fixture(500, 800);
  LaidOutDocument laidOut =
      fixture.layOutBody("<div>a</div><div>b</div><div>c</div>", "div { float: left; width: 200px }");
  auto blocks = boxesOf<CBlockBox>(*laidOut.layout, kBlockBox);
  std::vector<CBlockBox*> floats;
  // The list also holds the blocks of ordinary elements; a nonzero float code picks out the
  // floats.
  for (CBlockBox* block : blocks)
    if (block->floatCode) floats.push_back(block);
  ASSERT_EQ(floats.size(), 3u);
  EXPECT_EQ(floats[0]->x, 0);
  EXPECT_EQ(floats[1]->x, 200);
  EXPECT_EQ(floats[1]->y, floats[0]->y);
  // Two floats use 400 of the 500 px, so the third, which would end at 600, starts again at the
  // left edge, directly under the first.
  EXPECT_EQ(floats[2]->x, 0);
  EXPECT_EQ(floats[2]->y, floats[0]->y + floats[0]->outerHeight());
}

TEST(Floats, AFloatAsWideAsItsContainerPushesLinesBelowIt) {
  LayoutFixture fixture(300, 800);
  LaidOutDocument laidOut =
      fixture.layOutBody("<div class=\"f\">wide</div><p>below</p>", ".f { float: left; width: 300px }");
  auto lines = boxesOf<CLineBox>(*laidOut.layout, kLineBox);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]->y, lines[0]->y + lines[0]->outerHeight());
  EXPECT_EQ(lines[1]->x, 0);
}

TEST(Floats, AFloatThatDoesNotFitBesideTheOpenLineGoesBelowIt) {
  LayoutFixture fixture(300, 800);
  LaidOutDocument laidOut = fixture.layOutBody(
      "<p>aaaa aaaa aaaa aaaa aaaa aaaa aaaa<span class=\"f\">float</span> bbbb bbbb bbbb bbbb bbbb bbbb bbbb</p>",
      ".f { float: right; width: 200px }");
  CBlockBox* floated = nullptr;
  for (CBlockBox* block : boxesOf<CBlockBox>(*laidOut.layout, kBlockBox))
    if (block->floatCode) floated = block;
  ASSERT_NE(floated, nullptr);
  auto lines = boxesOf<CLineBox>(*laidOut.layout, kLineBox);
  CLineBox* open = lines.at(0);
  // Seven words of 32 px and six spaces of 4 px take 248 px, leaving 52 px of the 300 for a float
  // of 200 px. It cannot stand beside the open line and moves under it.
  EXPECT_EQ(floated->y, open->y + open->outerHeight());
  // A right float ends at the container's right edge: 300 - 200 = 100.
  EXPECT_EQ(floated->x, 100);
  // The line after the open one starts one line height below the float.
  CLineBox* next = nullptr;
  for (CLineBox* line : lines)
    if (line->parent != floated && line != open && !next) next = line;
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->y, floated->y + floated->outerHeight() + open->outerHeight());
}

// A float narrows the lines of the cell, inline block or float it starts in;
// its float list ends with that box, and the paragraph after starts at its
// own left.
TEST(Floats, AFloatNarrowsOnlyTheLinesOfTheBoxItStartsIn) {
  struct Case {
    const char* name;
    std::string body;
  };
  const Case cases[] = {
      {"table cell", "<table><tr><td><i></i>aaaa aaaa</td><td>bbbb</td></tr></table><p>cccc</p>"},
      {"inline block", "<div><b class=\"ib\"><i></i>aaaa aaaa</b> bbbb</div><p>cccc</p>"},
      {"float", "<div class=\"fl\"><i></i>aaaa aaaa</div><div>bbbb</div><p>cccc</p>"},
  };
  // The small float is 60 px tall, so it reaches below the text beside it. The cleared paragraph
  // has to start under the floats and at its own left edge.
  const char* css =
      "i { float: left; width: 40px; height: 60px } .ib { display: inline-block; width: 200px }"
      " .fl { float: left; width: 200px } p { clear: both }";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutFixture fixture(600, 800);
    LaidOutDocument laidOut = fixture.layOutBody(c.body, css);
    const std::vector<CBlockBox*> floats = blocksNamed(*laidOut.layout, u"i");
    ASSERT_EQ(floats.size(), 1u);
    // The line whose first run starts with `word`.
    auto lineOf = [&](std::u16string_view word) -> IBox* {
      for (CAnonymousBox* run : boxesOf<CAnonymousBox>(*laidOut.layout, kAnonymousBox)) {
        // Images have no text and are skipped; the first run that matches decides, and from it the
        // search climbs through any inline boxes to the line.
        if (!run->text() || !run->text()->visibleText().starts_with(word)) continue;
        IBox* line = run->parent;
        while (line && line->kind != kLineBox) line = line->parent;
        return line;
      }
      return nullptr;
    };
    IBox* besideFloat = lineOf(u"aaaa");
    IBox* after = lineOf(u"cccc");
    ASSERT_NE(besideFloat, nullptr);
    ASSERT_NE(after, nullptr);
    // Measured from the float's own position, so the check holds wherever the cell, inline block
    // or outer float places its content.
    EXPECT_EQ(besideFloat->x, floats[0]->x + floats[0]->outerWidth());
    EXPECT_EQ(after->x, blocksNamed(*laidOut.layout, u"p").at(0)->x);
    EXPECT_EQ(after->y, blocksNamed(*laidOut.layout, u"p").at(0)->y);
  }
}

TEST(BoxQueries, LinksCloseOnlyWhatTheyOpened) {
  LayoutFixture fixture(600, 400);
  LaidOutDocument laidOut = fixture.layOutBody(
      "<p><a href=\"x.xhtml\">one <a style=\"display:none\" href=\"h.xhtml\">h</a>two <a/>three</a> after</p>");
  std::vector<std::pair<std::u16string, std::u16string>> runs;
  // The markup has no images, so every anonymous box here has text to read.
  for (CAnonymousBox* box : boxesOf<CAnonymousBox>(*laidOut.layout, kAnonymousBox))
    runs.emplace_back(box->text()->text, box->link);
  // The hidden link makes no run, and its end tag must not close the outer link, so "two " keeps
  // x.xhtml. The empty <a/> has no address and leaves the outer one in force for "three". The
  // outer end tag clears it, which gives " after" an empty link.
  EXPECT_EQ(runs, (std::vector<std::pair<std::u16string, std::u16string>>{
                      {u"one ", u"x.xhtml"}, {u"two ", u"x.xhtml"}, {u"three", u"x.xhtml"}, {u" after", u""}}));
}

}  // namespace
}  // namespace Qorin
