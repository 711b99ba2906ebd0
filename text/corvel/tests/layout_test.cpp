// Layout behaviours measured with the fixed-advance renderers (17 px font:
// letters 8 px, spaces 4 px, ascent 13, descent 4, line height 20).
#include <gtest/gtest.h>

#include "corvel/layout_queries.h"
#include "layout_test_support.h"
#include "platform/text.h"

namespace Qorin {
namespace {

CBlockBox* blockNamed(PageLayout& layout, const std::u16string& name, int nth = 0) {
  for (IBox* box : boxesOfKind(layout, kBlockBox)) {
    auto* block = static_cast<CBlockBox*>(box);
    if (block->element && block->element->name == name && nth-- == 0) return block;
  }
  return nullptr;
}

TEST(Layout, EmptyDocumentIsOnePageWithTheRootBlock) {
  LayoutFixture fixture(300, 200);
  fixture.package.addFile(u"empty.xhtml", "");
  LaidOutDocument laidOut = fixture.layOut(u"empty.xhtml");
  ASSERT_EQ(laidOut.layout->pageCount(), 1);
  EXPECT_EQ(laidOut.layout->pageFirstBox(0), 0);
  EXPECT_EQ(laidOut.layout->totalObjects(), 0);
  EXPECT_EQ(laidOut.layout->objectIndexOfPage(1), 0);
}

TEST(Layout, AdjoiningMarginsCollapseToTheLarger) {
  LayoutFixture fixture(300, 200);
  LaidOutDocument laidOut =
      fixture.layOutBody("<p>one</p><p style=\"margin-top: 30px\">two</p>", "p { margin: 1em 0 }");
  CBlockBox* first = blockNamed(*laidOut.layout, u"p", 0);
  CBlockBox* second = blockNamed(*laidOut.layout, u"p", 1);
  EXPECT_EQ(second->y - (first->y + first->outerHeight()), 30);
}

// The space between the border edges of two blocks: their margins and the
// margins of the blocks around them that adjoin them collapse into one.
TEST(Layout, MarginsCollapseThroughParentsWithoutBorderOrPadding) {
  struct Case {
    const char* body;
    int upperIndex;  // among the blocks named h1 and p, in document order
    int lowerIndex;
    int32_t gap;
  } cases[] = {
      {"<header><h1>T</h1></header><p>x</p>", 0, 1, 30},
      {"<p>x</p><section><h1>T</h1></section>", 0, 1, 30},
      {"<section><header><h1>T</h1></header></section><div><div><p>x</p></div></div>", 0, 1, 30},
      {"<div><h1>T</h1><p>x</p></div><p>y</p>", 1, 2, 10},
      {"<p>x</p><div><div style=\"margin-top: 50px\"><h1>T</h1></div></div>", 0, 1, 50},
      // An empty anchor's line before the heading is as high as nothing.
      {"<p>x</p><section><a id=\"q\"></a><h1>T</h1></section>", 0, 1, 30},
      {"<p>x</p><section><a style=\"border: 1px solid\"></a><h1>T</h1></section>", 0, 1, 40},
      // Opposite signs add up; negatives keep the most negative.
      {"<p>x</p><p style=\"margin-top: -4px\">y</p>", 0, 1, 6},
      {"<p style=\"margin-bottom: -2px\">x</p><p style=\"margin-top: -5px\">y</p>", 0, 1, -5},
      // A border, a padding or a line between the margins keeps them apart.
      {"<div style=\"padding-bottom: 1px\"><h1>T</h1></div><p>x</p>", 0, 1, 41},
      {"<p>x</p><div style=\"border-top: 1px solid\"><h1>T</h1></div>", 0, 1, 41},
      {"<p>x</p><div>text<h1>T</h1></div>", 0, 1, 10 + 20 + 30},
      // Nor do they join the edge of a float or of a block that clips.
      {"<p>x</p><div style=\"overflow: hidden\"><h1>T</h1></div>", 0, 1, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    LayoutFixture fixture(300, 400);
    LaidOutDocument laidOut = fixture.layOutBody(c.body, "h1 { margin: 30px 0 } p { margin: 10px 0 }");
    std::vector<CBlockBox*> blocks;
    for (IBox* box : boxesOfKind(*laidOut.layout, kBlockBox)) {
      auto* block = static_cast<CBlockBox*>(box);
      if (block->element && (block->element->name == u"h1" || block->element->name == u"p")) blocks.push_back(block);
    }
    ASSERT_GT(blocks.size(), size_t(c.lowerIndex));
    CBlockBox& upper = *blocks[size_t(c.upperIndex)];
    CBlockBox& lower = *blocks[size_t(c.lowerIndex)];
    EXPECT_EQ(lower.y - (upper.y + upper.outerHeight()), c.gap);
    EXPECT_EQ(layoutProblems(*laidOut.document, *laidOut.layout, fixture.package.dictionary()),
              std::vector<std::string>{});
  }
}

// The first child's margin joins the body's at the top of the document,
// and a forced page break still cuts the margins above it: the heading of a
// section that starts a page keeps its own margin there.
TEST(Layout, CollapsedMarginsStartAtTheDocumentAndAtForcedBreaks) {
  LayoutFixture fixture(300, 400);
  LaidOutDocument laidOut = fixture.layOutBody(
      "<section><h1>T</h1></section><p>x</p><section style=\"page-break-before: always\"><h1>U</h1></section>",
      "body { margin: 8px } h1 { margin: 30px 0 } p { margin: 10px 0 }");
  PageLayout& layout = *laidOut.layout;
  ASSERT_EQ(layout.pageCount(), 2);
  EXPECT_EQ(blockNamed(layout, u"h1", 0)->y, 30);
  EXPECT_EQ(blockNamed(layout, u"h1", 1)->y - layout.pages[1]->top, 30);
}

// The elements HTML's default style sheet makes blocks start a line of
// their own below the text before them, and carry their borders as blocks.
TEST(Layout, HtmlBlockElementsAreBlocks) {
  for (const char* name : {"figcaption", "details", "summary", "address", "hgroup", "legend", "search", "article"}) {
    SCOPED_TRACE(name);
    LayoutFixture fixture(300, 400);
    const std::string tag = name;
    LaidOutDocument laidOut = fixture.layOutBody("<div>before<" + tag + ">inside</" + tag + "></div>",
                                                 tag + " { border-top: 1px solid black }");
    CBlockBox* block = blockNamed(*laidOut.layout, lumeno::utf8ToUtf16(tag));
    if (!block) {
      ADD_FAILURE() << "no block";
      continue;
    }
    EXPECT_EQ(block->y, 20);  // below the line of "before"
    EXPECT_EQ(block->outerWidth(), 300);
  }
}

TEST(Layout, ListCountersNumberOrderedItemsOnly) {
  LayoutFixture fixture(300, 400);
  LaidOutDocument laidOut =
      fixture.layOutBody("<ul><li>a</li><li>b</li><li>c</li></ul><ol><li>a</li><li>b</li><li>c</li></ol>");
  std::vector<int32_t> counters;
  for (int i = 0; i < 6; ++i) counters.push_back(blockNamed(*laidOut.layout, u"li", i)->listCounter);
  EXPECT_EQ(counters, (std::vector<int32_t>{0, 0, 0, 1, 2, 3}));
  EXPECT_EQ(blockNamed(*laidOut.layout, u"ol")->listCounter, 4);
}

TEST(Layout, BlockBordersSpanTheAvailableWidthUnlessSizedAndFloatsShrink) {
  LayoutFixture fixture(500, 400);
  LaidOutDocument laidOut = fixture.layOutBody(
      "<div class=\"b\">x</div><div class=\"f\">fifteen letters</div><div class=\"b s\">x</div>",
      ".b { border: 1px solid black; margin: 0 7px } .s { width: 100px } .f { float: left; padding: 5px }");
  CBlockBox* bordered = blockNamed(*laidOut.layout, u"div", 0);
  EXPECT_EQ(bordered->outerWidth(), 500 - 14);
  CBlockBox* sized = blockNamed(*laidOut.layout, u"div", 2);
  EXPECT_EQ(sized->contentWidth, 100);
  EXPECT_EQ(sized->outerWidth(), 100 + 2);
  CBlockBox* floated = blockNamed(*laidOut.layout, u"div", 1);
  // "fifteen letters": 14 letters and a space.
  EXPECT_EQ(floated->outerWidth(), 14 * 8 + 4 + 5 + 5);
}

// Side margins, borders and padding never leave the text column narrower
// than half the page's (or than half a narrower box that sets its width):
// past that they are scaled down together; top and bottom stay as given.
TEST(Layout, WideSidesLeaveTheTextColumnHalfThePage) {
  struct Case {
    const char* body;
    const char* style;
    int32_t left, width, top;  // the paragraph's text column and its top
  };
  const Case cases[] = {
      // A standards document's margins (6em and 15em of 17 px): 357 px asked, 200 left.
      {"<p>text</p>", "body { margin: 0 15em 0 6em } p { margin: 0 }", 57, 201, 0},
      // Sides that leave half the page stay as they are.
      {"<p>text</p>", "body { margin: 0 50px } p { margin: 0 }", 50, 300, 0},
      {"<p>text</p>", "body { margin: 10px 0 0 0 } p { margin: 0 60px; padding: 0 40px }", 100, 200, 10},
      // Nested boxes, each with a 40 px border and padding on both sides: the
      // inner one's sides shrink to a quarter, its top border stays.
      {"<div><div><p>text</p></div></div>", "body, p { margin: 0 } div { border: 40px solid black; padding: 0 40px }",
       100, 200, 80},
      // A margin wider than the page.
      {"<p>text</p>", "body { margin: 0 } p { margin: 0 0 0 500px }", 200, 200, 0},
      // A box narrower than half the page keeps the sides of what is in it.
      {"<div><p>text</p></div>", "body { margin: 0 } div { width: 150px } p { margin: 0; padding: 0 10px }", 10, 130,
       0},
  };
  for (const Case& c : cases) {
    LayoutFixture fixture(400, 400);
    LaidOutDocument laidOut = fixture.layOutBody(c.body, c.style);
    CBlockBox* paragraph = blockNamed(*laidOut.layout, u"p");
    ASSERT_TRUE(paragraph) << c.style;
    EXPECT_EQ(paragraph->x + paragraph->borderLeft + paragraph->paddingLeft, c.left) << c.style;
    EXPECT_EQ(paragraph->contentWidth, c.width) << c.style;
    EXPECT_EQ(paragraph->y + paragraph->borderTop + paragraph->paddingTop, c.top) << c.style;
  }
}

// A block whose own text has no size (an icon link whose label is set in a
// font of no size) keeps the box its width and height give it, as a
// browser draws it; its label still takes no room and keeps its objects.
TEST(Layout, ABlockWhoseTextHasNoSizeKeepsItsBox) {
  struct Case {
    const char* body;
    const char* style;
    int32_t width, height;  // the icon's outer size
    int32_t nextTop;        // the top of the paragraph after it
  };
  const Case cases[] = {
      {"<a class=\"i\" href=\"#\">Home</a>", ".i { display: block; width: 25px; height: 25px; font-size: 0 }", 25, 25,
       25},
      {"<a class=\"i\" href=\"#\">Home</a>", ".i { display: inline-block; width: 25px; height: 25px; font-size: 0 }",
       25, 25, 25},
      {"<div class=\"i\">Home</div>",
       ".i { width: 25px; height: 25px; font-size: 0; padding: 2px; border: 1px solid; margin-bottom: 5px }", 31, 31,
       36},
      {"<div class=\"nav\"><a class=\"i\" href=\"#\">Home</a></div>",
       ".nav { font-size: 0 } .i { display: block; width: 25px; height: 25px }", 25, 25, 25},
      // No height, no room: a label hidden.
      {"<div class=\"i\">Home</div>", ".i { width: 25px; font-size: 0 }", 25, 0, 0},
      // Never taller than a page.
      {"<div class=\"i\">Home</div>", ".i { width: 25px; height: 5000px; font-size: 0 }", 25, 400, 400},
  };
  for (const Case& c : cases) {
    LayoutFixture fixture(300, 400);
    LaidOutDocument laidOut =
        fixture.layOutBody(std::string(c.body) + "<p>After</p>", std::string("p { margin: 0 } ") + c.style);
    CBlockBox* icon = nullptr;
    for (IBox* box : boxesOfKind(*laidOut.layout, kBlockBox)) {
      auto* block = static_cast<CBlockBox*>(box);
      if (block->element && block->element->className() == u"i") icon = block;
    }
    ASSERT_TRUE(icon) << c.style;
    EXPECT_EQ(icon->outerWidth(), c.width) << c.style;
    EXPECT_EQ(icon->outerHeight(), c.height) << c.style;
    CBlockBox* after = blockNamed(*laidOut.layout, u"p");
    ASSERT_TRUE(after) << c.style;
    EXPECT_EQ(after->y, c.nextTop) << c.style;
    EXPECT_EQ(laidOut.layout->totalObjects(), 4 + 5) << c.style;
  }
}

// A floated icon of no font size keeps its box too, and the text beside it
// starts at its right.
TEST(Layout, AFloatWhoseTextHasNoSizeKeepsItsBox) {
  LayoutFixture fixture(300, 400);
  LaidOutDocument laidOut = fixture.layOutBody(
      "<p><span class=\"i\">Menu</span>Beside</p>",
      "p { margin: 0 } .i { float: left; width: 25px; height: 25px; font-size: 0; margin-right: 5px }");
  CBlockBox* icon = blockNamed(*laidOut.layout, u"span");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->outerWidth(), 25);
  EXPECT_EQ(icon->outerHeight(), 25);
  auto runs = boxesOfKind(*laidOut.layout, kAnonymousBox);
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(static_cast<CAnonymousBox*>(runs.back())->text()->text, u"Beside");
  EXPECT_EQ(runs.back()->x, 30);
}

TEST(Layout, LeadingBreakAddsALineHeightWithoutALine) {
  LayoutFixture fixture(300, 400);
  LaidOutDocument laidOut = fixture.layOutBody("<div><br/>text</div>");
  auto lines = boxesOfKind(*laidOut.layout, kLineBox);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->y, 20);
}

TEST(Layout, ImagesKeepTheirRatioAndFitTheLine) {
  struct Case {
    const char* markup;
    int32_t pageWidth;
    int32_t width, height;
  };
  for (const Case& c : {Case{"<img src=\"images/photo.png\" width=\"200\"/>", 400, 200, 150},
                        Case{"<img src=\"images/photo.png\" width=\"200\"/>", 150, 150, 112},
                        Case{"<img src=\"images/photo.png\" style=\"height: 60px\"/>", 400, 80, 60},
                        Case{"<img src=\"images/photo.png\"/>", 600, 400, 300}}) {
    LayoutFixture fixture(c.pageWidth, 1000);
    LaidOutDocument laidOut = fixture.layOutBody(c.markup);
    auto anonymous = boxesOfKind(*laidOut.layout, kAnonymousBox);
    ASSERT_EQ(anonymous.size(), 1u) << c.markup;
    EXPECT_EQ(anonymous[0]->outerWidth(), c.width) << c.markup;
    EXPECT_EQ(anonymous[0]->outerHeight(), c.height) << c.markup;
  }
}

TEST(Layout, ImagesFitThePageLeftBelowTheLineOnAnEmptyPage) {
  LayoutFixture fixture(300, 240);
  LaidOutDocument laidOut = fixture.layOutBody("<img src=\"images/huge.png\"/>");
  auto anonymous = boxesOfKind(*laidOut.layout, kAnonymousBox);
  ASSERT_EQ(anonymous.size(), 1u);
  // 2000 x 3000 fits the line at 300 x 450, then 240 less the strut's 5 px descent.
  EXPECT_EQ(anonymous[0]->outerHeight(), 235);
  EXPECT_EQ(anonymous[0]->outerWidth(), 156);
}

TEST(Layout, LinesTooNarrowForOneCharacterStillTakeOne) {
  for (int width : {0, 5}) {
    LayoutFixture fixture(width, 400);
    LaidOutDocument laidOut = fixture.layOutBody("<p>abc de</p>");
    std::vector<std::u16string> texts;
    for (IBox* box : boxesOfKind(*laidOut.layout, kAnonymousBox))
      texts.push_back(static_cast<CAnonymousBox*>(box)->text()->text);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"a", u"b", u"c", u" d", u"e"})) << width;
    EXPECT_EQ(layoutProblems(*laidOut.document, *laidOut.layout, fixture.package.dictionary()),
              std::vector<std::string>{});
  }
}

TEST(Layout, WithoutAnyRendererEveryObjectIsStillLaidOut) {
  LayoutFixture fixture(300, 100);
  fixture.host.glyphs = nullptr;
  LaidOutDocument laidOut = fixture.layOutBody("<p>some text <b>here</b></p><pre>a\nb</pre>");
  EXPECT_EQ(laidOut.layout->totalObjects(), 16);
  EXPECT_EQ(layoutProblems(*laidOut.document, *laidOut.layout, fixture.package.dictionary()),
            std::vector<std::string>{});
}

// A picture the host cannot measure stands as a box of the text's size
// that holds no object; hidden elements make nothing at all.
TEST(Layout, UnsizedImagesStandAsBoxesWithoutObjectsAndHiddenElementsMakeNothing) {
  LayoutFixture fixture(300, 400);
  LaidOutDocument laidOut = fixture.layOutBody(
      "<p><img src=\"images/none.png\"/><span style=\"display:none\">gone <b>too</b></span>kept</p>");
  auto anonymous = boxesOfKind(*laidOut.layout, kAnonymousBox);
  ASSERT_EQ(anonymous.size(), 2u);
  auto* standIn = static_cast<CAnonymousBox*>(anonymous[0]);
  ASSERT_TRUE(standIn->image());
  EXPECT_EQ(standIn->objectCount, 0);
  EXPECT_EQ(standIn->outerWidth(), 17) << "a square of the fixture's 17 px text";
  EXPECT_EQ(standIn->outerHeight(), 17);
  EXPECT_EQ(static_cast<CAnonymousBox*>(anonymous[1])->text()->text, u"kept");
  EXPECT_EQ(laidOut.layout->totalObjects(), 4);
}

TEST(Layout, WrappedLineLosesItsTrailingSpaceAndTheNextLineStartsWithTheWord) {
  LayoutFixture fixture(100, 400);
  LaidOutDocument laidOut = fixture.layOutBody("<p>aaaa bbbb cccc</p>");
  auto anonymous = boxesOfKind(*laidOut.layout, kAnonymousBox);
  ASSERT_EQ(anonymous.size(), 2u);
  auto* first = static_cast<CAnonymousBox*>(anonymous[0]);
  auto* second = static_cast<CAnonymousBox*>(anonymous[1]);
  EXPECT_EQ(first->text()->text, u"aaaa bbbb ");
  EXPECT_EQ(first->outerWidth(), 8 * 8 + 4);
  EXPECT_EQ(second->text()->text, u"cccc");
  EXPECT_EQ(second->x, 0);
}

// A line break the markup's counting drops between two inline runs, or
// before a character reference, is drawn as a word space (4 px) that counts
// as no object; at a block boundary, at a line's start or after a kept
// space there is nothing to draw.
TEST(Layout, DroppedLineBreaksBetweenInlineRunsDrawAWordSpace) {
  struct Case {
    const char* body;
    int32_t objects;  // every object of the document
    int32_t secondX;  // x of the last text box
  };
  const Case cases[] = {
      {"<p><em>one</em>\n<strong>two</strong></p>", 6, 3 * 8 + 4},
      {"<p><span>\xed\x95\x98\xeb\x82\x98</span>\n<span>\xeb\x91\x98</span></p>", 3, 2 * 17 + 4},
      {"<p>one\n<em>two</em></p>", 6, 3 * 8 + 4},
      {"<p><em>one\n</em>two</p>", 6, 3 * 8 + 4},
      {"<p>One.\nTwo</p>", 7, 4 * 8 + 4},
      {"<p><span>a<img src=\"images/icon.png\"/>\n</span>two</p>", 5, 8 + 20 + 4},
      {"<p>one <em>\ntwo</em></p>", 7, 3 * 8 + 4},
      {"<p><em>one</em> <strong>two</strong></p>", 7, 3 * 8 + 4},
      {"<p>one</p>\n<p>two</p>", 6, 0},
      {"<div>\n<span>two</span></div>", 3, 0},
      {"<p>word\n&amp;word</p>", 9, 4 * 8 + 4},
      {"<p>convention:\n&lt;foo&gt;</p>", 16, 11 * 8 + 4},
      {"<p>word\n&unknown and</p>", 16, 4 * 8 + 4},
      {"<p>word \n&amp;word</p>", 10, 0},
  };
  for (const Case& c : cases) {
    LayoutFixture fixture(300, 400);
    LaidOutDocument laidOut = fixture.layOutBody(c.body);
    EXPECT_EQ(laidOut.layout->totalObjects(), c.objects) << c.body;
    auto anonymous = boxesOfKind(*laidOut.layout, kAnonymousBox);
    ASSERT_FALSE(anonymous.empty()) << c.body;
    EXPECT_EQ(anonymous.back()->x, c.secondX) << c.body;
    EXPECT_EQ(layoutProblems(*laidOut.document, *laidOut.layout, fixture.package.dictionary()),
              std::vector<std::string>{})
        << c.body;
  }
}

// An element not shown takes nothing but itself with it: the word space
// after it, when a word came before it, is still drawn (4 px), as a gap
// that counts as no object, so the count stays what it always was.
TEST(Layout, TheWordSpaceAfterAHiddenElementIsDrawn) {
  struct Case {
    const char* body;
    int32_t objects;  // every object of the document
    int32_t lastX;    // x of the last text box
  };
  const Case cases[] = {
      {"<p>word<span class=\"hidden\">x</span> next</p>", 8, 4 * 8 + 4},
      {"<p>word<span style=\"display: none\">x</span> next</p>", 8, 4 * 8 + 4},
      {"<p>word<aside class=\"hidden\"><p>x</p></aside> next</p>", 8, 4 * 8 + 4},
      {"<p>word<span class=\"hidden\">x <b>y</b> </span>\nnext</p>", 8, 4 * 8 + 4},
      {"<p>word\n<span class=\"hidden\">x</span>next</p>", 8, 4 * 8 + 4},
      {"<p>word<span class=\"hidden\"/> next</p>", 8, 4 * 8 + 4},
      {"<p>word<span class=\"hidden\">x</span> <em>next</em></p>", 8, 4 * 8 + 4},
      {"<p>word <span class=\"hidden\">x</span> next</p>", 9, 4 * 8 + 4},
      {"<p>word<span class=\"hidden\">x</span>next</p>", 8, 4 * 8},
      {"<p><span class=\"hidden\">x</span> next</p>", 4, 0},
  };
  for (const Case& c : cases) {
    LayoutFixture fixture(300, 400);
    LaidOutDocument laidOut = fixture.layOutBody(c.body, ".hidden { display: none }");
    EXPECT_EQ(laidOut.layout->totalObjects(), c.objects) << c.body;
    auto anonymous = boxesOfKind(*laidOut.layout, kAnonymousBox);
    ASSERT_FALSE(anonymous.empty()) << c.body;
    EXPECT_EQ(static_cast<CAnonymousBox*>(anonymous.back())->text()->visibleText(), u"next") << c.body;
    EXPECT_EQ(anonymous.back()->x, c.lastX) << c.body;
    EXPECT_EQ(layoutProblems(*laidOut.document, *laidOut.layout, fixture.package.dictionary()),
              std::vector<std::string>{})
        << c.body;
  }
}

// A block of its own inside `pre` (a `code` made a block) gets the text
// with its line feeds: each stays an object, ends its line where
// white-space keeps line feeds and is drawn as a space, never as a glyph.
TEST(Layout, LineFeedsOfABlockInsidePreEndItsLines) {
  struct Case {
    const char* body;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {"<pre style=\"white-space: pre-wrap\"><code style=\"display: block\">$ tar -zxf git.tar.gz\n$ cd git\n"
       "$ make</code></pre>",
       {u"$ tar -zxf git.tar.gz", u"$ cd git", u"$ make"}},
      {"<pre><code style=\"display: block\">a\n  b\r\n<em>c</em>\nd</code></pre>", {u"a", u"  b", u"c", u"d"}},
      {"<pre><code style=\"display: block; white-space: normal\">a\nb</code></pre>", {u"a b"}},
  };
  for (const Case& c : cases) {
    LayoutFixture fixture(300, 400);
    LaidOutDocument laidOut = fixture.layOutBody(c.body);
    EXPECT_EQ(lineTexts(*laidOut.layout), c.lines) << c.body;
    EXPECT_EQ(layoutProblems(*laidOut.document, *laidOut.layout, fixture.package.dictionary()),
              std::vector<std::string>{})
        << c.body;
  }
}

// A formula's tokens make no elements (a MathML book holds hundreds of
// thousands): their text is laid out as the formula's inline text, counted
// and spaced as the same text in spans would be, and an annotation (the
// formula's TeX source) is not shown.
TEST(Layout, FormulasAreLaidOutAsInlineTextWithoutElementsOfTheirOwn) {
  struct Case {
    const char* formula;
    const char* asSpans;  // the same text as inline elements, annotations left out
  };
  const Case cases[] = {
      {"<math><mi>x</mi><mo>=</mo><mn>2</mn></math>", "<span><span>x</span><span>=</span><span>2</span></span>"},
      {"<math>\n  <mi>T</mi>\n  <mo>:</mo>\n  <mi>V</mi>\n</math>",
       "<span>\n  <span>T</span>\n  <span>:</span>\n  <span>V</span>\n</span>"},
      {"<math><semantics><mrow><mi>a</mi><mspace/><mi>b</mi></mrow><annotation encoding=\"TeX\">\\frac{a}{b}"
       "</annotation></semantics></math>",
       "<span><span><span><span>a</span><span/><span>b</span></span></span></span>"},
  };
  auto drawnText = [](PageLayout& layout) {
    std::u16string text;
    for (IBox* box : boxesOfKind(layout, kAnonymousBox))
      if (const CMarothText* run = static_cast<CAnonymousBox*>(box)->text()) text += run->visibleText() + u"|";
    return text;
  };
  for (const Case& c : cases) {
    LayoutFixture fixture(300, 400);
    LaidOutDocument formula = fixture.layOutBody(std::string("<p>Let ") + c.formula + " hold.</p>");
    LaidOutDocument spans = fixture.layOutBody(std::string("<p>Let ") + c.asSpans + " hold.</p>");
    for (const auto& node : formula.document->nodes)
      EXPECT_TRUE(node->kind != kPellinElement || node->name == u"p" || node->name == u"math" ||
                  node->name == u"html" || node->name == u"body")
          << c.formula;
    EXPECT_EQ(formula.layout->totalObjects(), spans.layout->totalObjects()) << c.formula;
    EXPECT_EQ(drawnText(*formula.layout), drawnText(*spans.layout)) << c.formula;
    EXPECT_EQ(boxesOfKind(*formula.layout, kAnonymousBox).back()->x,
              boxesOfKind(*spans.layout, kAnonymousBox).back()->x)
        << c.formula;
    EXPECT_EQ(layoutProblems(*formula.document, *formula.layout, fixture.package.dictionary()),
              std::vector<std::string>{});
  }
}

// A formula's alttext of many raw "&" that begin no reference is read once:
// the search for the ";" that would end a reference stops where one could
// end, and the references after them still resolve.
TEST(Layout, AltTextOfManyRawAmpersandsIsReadOnce) {
  constexpr int kAmpersands = 100000;
  std::string alternative;
  for (int i = 0; i < kAmpersands; ++i) alternative += "&a ";
  LayoutFixture fixture(300, 400);
  LaidOutDocument laidOut = fixture.layOutBody("<p>Let <math alttext=\"" + alternative +
                                               "x &lt; y\"><mtable><mtr><mtd><mi>a</mi></mtd></mtr></mtable></math>"
                                               " hold.</p>");
  std::u16string letters;
  for (IBox* box : boxesOfKind(*laidOut.layout, kAnonymousBox))
    for (char16_t c : static_cast<CAnonymousBox&>(*box).text()->visibleText())
      if (c != u' ') letters += c;
  std::u16string expected = u"Let";
  for (int i = 0; i < kAmpersands; ++i) expected += u"&a";
  EXPECT_EQ(letters, expected + u"x<yhold.");
}

// Fractions and roots keep their meaning in a linear form: a/b, the radical
// sign before its radicand and a root's index as the exponent 1/n, with
// brackets around a part of more than one token.  A formula holding what
// the engine cannot draw (a table, an underscript) shows the book's
// alttext instead, where it gives one.
TEST(Layout, FractionsAndRootsKeepTheirMeaning) {
  struct Case {
    const char* formula;
    std::u16string drawn;  // the paragraph's text as drawn, a raised part in ^()
  };
  const Case cases[] = {
      {"<math><mfrac><mn>1</mn><mn>2</mn></mfrac></math>", u"1/2"},
      {"<math><msqrt><mn>2</mn></msqrt></math>", u"\u221A2"},
      {"<math><mfrac><mrow><mi>a</mi><mo>+</mo><mi>b</mi></mrow><mn>2</mn></mfrac></math>", u"(a+b)/2"},
      {"<math><mi>x</mi><mo>=</mo><mfrac>\n  <mi>c</mi>\n  <mi>d</mi></mfrac></math>", u"x=c/d"},
      {"<math><msqrt><mi>x</mi><mo>+</mo><mn>1</mn></msqrt></math>", u"\u221A(x+1)"},
      {"<math><mfrac><mn>1</mn><mfrac><mi>a</mi><mi>b</mi></mfrac></mfrac></math>", u"1/(a/b)"},
      {"<math><mroot><mi>x</mi><mn>3</mn></mroot></math>", u"x^(1/3)"},
      {"<math alttext=\"a over b\"><mtable><mtr><mtd><mi>a</mi></mtd></mtr></mtable></math>", u"a over b"},
      {"<math alttext=\"x &lt; y\"><munder><mi>x</mi><mo>_</mo></munder></math>", u"x < y"},
      {"<math alttext=\"x squared\"><msup><mi>x</mi><mn>2</mn></msup></math>", u"x^(2)"},
      {"<math><munder><mo>\u2211</mo><mi>i</mi></munder></math>", u"\u2211i"},
  };
  for (const Case& c : cases) {
    LayoutFixture fixture(300, 400);
    LaidOutDocument laidOut = fixture.layOutBody(std::string("<p>Let ") + c.formula + " hold.</p>");
    std::u16string drawn;
    bool inRaised = false;
    for (IBox* box : boxesOfKind(*laidOut.layout, kAnonymousBox)) {
      const auto& run = static_cast<CAnonymousBox&>(*box);
      const bool raised =
          run.parent->kind == kInlineBox && static_cast<const CInlineBox*>(run.parent)->element->name == u"sup";
      if (raised != inRaised) drawn += raised ? u"^(" : u")";
      inRaised = raised;
      drawn += run.text()->visibleText();
    }
    EXPECT_EQ(drawn, u"Let " + c.drawn + u" hold.") << c.formula;
    EXPECT_EQ(layoutProblems(*laidOut.document, *laidOut.layout, fixture.package.dictionary()),
              std::vector<std::string>{})
        << c.formula;
  }
}

// Closing punctuation never begins a line: when the text before it fills
// the line, its last word (or Hangul syllable) goes down with it.  Opening
// punctuation never ends one: it goes down with the word after it.  Hangul
// syllables are 17 px, letters and punctuation 8 px.
TEST(Layout, ClosingPunctuationNeverBeginsALineNorOpeningPunctuationEndsOne) {
  struct Case {
    const char* body;
    int32_t pageWidth;
    const char16_t* secondLineStart;  // the text of the first run on line 2
  };
  const Case cases[] = {
      {"<p>\xEA\xB0\x80\xEB\x82\x98\xEB\x8B\xA4\xEB\x9D\xBC<em>\xEB\xA7\x88</em>, \xEB\xB0\x94</p>", 86, u"\uB9C8"},
      {"<p>\xEA\xB0\x80\xEB\x82\x98\xEB\x8B\xA4\xEB\x9D\xBC\xEB\xA7\x88.\xE2\x80\x9D \xEB\xB0\x94</p>", 94, u"\uB9C8."},
      // "bbbbcc" is one word across the element's edge: it goes down whole.
      {"<p>aaaa bbbb<b>cc</b>, dd</p>", 88, u"bbbb"},
      // A comma after a space still may not begin a line.
      {"<p>aaaa bbbb<b>cc</b> , dd</p>", 88, u"bbbb"},
      {"<p>aaaa bbbb <b>cc</b>, dd</p>", 88, u"cc"},
      {"<p>aaaa bbbb (<b>cc</b>) dd</p>", 90, u"("},
      {"<p>aaaa bbbb \xE2\x80\x9C<b>cc</b>\xE2\x80\x9D dd</p>", 90, u"\u201C"},
      {"<p>aaaa (bbbb <b>cc</b>) dd</p>", 90, u"cc"},
  };
  for (const Case& c : cases) {
    LayoutFixture fixture(c.pageWidth, 400);
    LaidOutDocument laidOut = fixture.layOutBody(c.body);
    auto lines = boxesOfKind(*laidOut.layout, kLineBox);
    ASSERT_GE(lines.size(), 2u) << c.body;
    const CAnonymousBox* first = nullptr;
    for (IBox* box : boxesOfKind(*laidOut.layout, kAnonymousBox)) {
      IBox* line = box->parent;
      while (line && line->kind != kLineBox) line = line->parent;
      if (line == lines[1]) {
        first = static_cast<CAnonymousBox*>(box);
        break;
      }
    }
    ASSERT_TRUE(first) << c.body;
    EXPECT_EQ(first->text()->text, c.secondLineStart) << c.body;
    EXPECT_EQ(layoutProblems(*laidOut.document, *laidOut.layout, fixture.package.dictionary()),
              std::vector<std::string>{})
        << c.body;
  }
}

TEST(Layout, SpacesAtBreaksAndEndsStayObjects) {
  // Narrow lines and runs of spaces: every text keeps its whole length.
  for (int width : {30, 45, 100, 1000}) {
    LayoutFixture fixture(width, 100);
    LaidOutDocument laidOut =
        fixture.layOutBody("<p>ab     cd   ef      </p><p>   x   </p><pre>  a  \r\n\n  b   </pre>");
    EXPECT_EQ(layoutProblems(*laidOut.document, *laidOut.layout, fixture.package.dictionary()),
              std::vector<std::string>{})
        << width;
  }
}

TEST(Layout, TextIndentAppliesToTheFirstLineOnly) {
  LayoutFixture fixture(120, 400);
  LaidOutDocument laidOut = fixture.layOutBody("<p style=\"text-indent: 2em\">aaaa bbbb cccc dddd</p>");
  auto anonymous = boxesOfKind(*laidOut.layout, kAnonymousBox);
  ASSERT_GE(anonymous.size(), 2u);
  EXPECT_EQ(anonymous[0]->x, 34);
  EXPECT_EQ(anonymous[1]->x, 0);
}

TEST(Layout, LinesBesideALeftFloatStartAtItsRightMargin) {
  LayoutFixture fixture(500, 800);
  LaidOutDocument laidOut = fixture.layOutBody(
      "<div class=\"f\"><br/><br/><br/>x</div><p>" + std::string(200, 'a').replace(10, 1, " ") + " tail</p>",
      ".f { float: left; width: 100px; margin-right: 10px }");
  auto lines = boxesOfKind(*laidOut.layout, kLineBox);
  CBlockBox* floated = blockNamed(*laidOut.layout, u"div");
  int32_t floatBottom = floated->y + floated->outerHeight();
  bool sawBelow = false;
  for (IBox* box : lines) {
    auto* line = static_cast<CLineBox*>(box);
    if (line->parent == floated) continue;
    if (line->y < floatBottom) {
      EXPECT_EQ(line->x, 110);
      EXPECT_EQ(line->contentWidth, 390);
    } else {
      sawBelow = true;
      EXPECT_EQ(line->x, 0);
      EXPECT_EQ(line->contentWidth, 500);
    }
  }
  EXPECT_TRUE(sawBelow);
}

TEST(Layout, ClearBothStartsBelowTheLowerFloat) {
  LayoutFixture fixture(500, 800);
  LaidOutDocument laidOut = fixture.layOutBody(
      "<div class=\"l\">a<br/>b</div><div class=\"r\">a<br/>b<br/>c</div><p style=\"clear: both\">x</p>",
      ".l { float: left } .r { float: right }");
  CBlockBox* right = blockNamed(*laidOut.layout, u"div", 1);
  EXPECT_GE(blockNamed(*laidOut.layout, u"p")->y, right->y + right->outerHeight());
}

TEST(Layout, VerticalAlignSuperRaisesByTwoThirdsOfTheAscent) {
  LayoutFixture fixture(500, 800);
  LaidOutDocument laidOut = fixture.layOutBody("<p>x<span class=\"s\">2</span><span class=\"h\">3</span></p>",
                                               ".s { vertical-align: super } .h { vertical-align: 0.5em }");
  auto inlines = boxesOfKind(*laidOut.layout, kInlineBox);
  ASSERT_EQ(inlines.size(), 2u);
  EXPECT_EQ(inlines[0]->y, -13 - (2 * 4 + 1));
  EXPECT_EQ(inlines[1]->y, -13);
}

TEST(Layout, PageBreakAfterStartsAPageOnlyAfterContent) {
  LayoutFixture fixture(300, 1000);
  LaidOutDocument laidOut =
      fixture.layOutBody("<p class=\"a\"> </p><p class=\"a\">text</p><p>next</p>", ".a { page-break-after: always }");
  ASSERT_EQ(laidOut.layout->pageCount(), 2);
  EXPECT_EQ(laidOut.layout->pageFirstBox(1), blockNamed(*laidOut.layout, u"p", 2)->getIndex());
}

TEST(Layout, CancellingAfterTheSecondPageKeepsSoundPages) {
  LayoutFixture fixture(200, 60);
  std::string body;
  for (int i = 0; i < 40; ++i) body += "<p>paragraph " + std::to_string(i) + "</p>";
  fixture.host.progress = [](int32_t, int32_t pages) { return pages < 2; };
  LaidOutDocument laidOut = fixture.layOutBody(body);
  EXPECT_TRUE(fixture.host.cancelled);
  EXPECT_GE(laidOut.layout->pageCount(), 2);
  EXPECT_EQ(laidOut.layout->pageEndBox(laidOut.layout->pageCount() - 1), laidOut.layout->boxCount());
  EXPECT_EQ(layoutProblems(*laidOut.document, *laidOut.layout, fixture.package.dictionary()).size(), 1u)
      << "only the kept lengths of the nodes not laid out differ";
}

TEST(Layout, CancellingStopsInsideOneHugeParagraph) {
  // One text node of thousands of lines: the walk must not finish it once
  // the poll has cancelled.
  LayoutFixture fixture(200, 60);
  std::string words;
  for (int i = 0; i < 20000; ++i) words += "word ";
  fixture.host.progress = [](int32_t, int32_t pages) { return pages < 2; };
  LaidOutDocument cut = fixture.layOutBody("<p>" + words + "</p><pre>" + words + "</pre>");
  EXPECT_TRUE(fixture.host.cancelled);
  EXPECT_LE(cut.layout->pageCount(), 3);
  EXPECT_EQ(cut.layout->pageEndBox(cut.layout->pageCount() - 1), cut.layout->boxCount());

  fixture.host.progress = nullptr;
  fixture.host.cancelled = false;
  LaidOutDocument whole = fixture.layOutBody("<p>" + words + "</p><pre>" + words + "</pre>");
  EXPECT_GT(whole.layout->pageCount(), 1000);
}

TEST(Layout, ObjectPagesFollowThePageRecords) {
  LayoutFixture fixture(200, 100);
  std::string body;
  for (int i = 0; i < 20; ++i) body += "<p>line " + std::to_string(i) + "</p>";
  LaidOutDocument laidOut = fixture.layOutBody(body);
  PageLayout& layout = *laidOut.layout;
  ASSERT_GT(layout.pageCount(), 2);
  EXPECT_EQ(layout.objectIndexOfPage(layout.pageCount()), layout.totalObjects());
  for (int32_t n = 0; n < layout.pageCount(); ++n) {
    EXPECT_EQ(layout.pageOfObject(layout.objectIndexOfPage(n)), n);
    if (n > 0) {
      EXPECT_EQ(layout.pageOfObject(layout.objectIndexOfPage(n) - 1), n - 1);
    }
  }
  EXPECT_EQ(layout.pageOfObject(layout.totalObjects()), layout.pageCount() - 1);
}

TEST(Layout, FontFamilyListsTryEachFamilyThenTheUsersOne) {
  LayoutFixture fixture(300, 300);
  fixture.layOutBody("<p style=\"font-family: Missing One, 'Found Two'\">x</p>");
  EXPECT_EQ(fixture.glyphs.lastFamilyFound, u"Found Two");
  fixture.layOutBody("<p style=\"font-family: MissingA, MissingB\">x</p>");
  EXPECT_EQ(fixture.glyphs.lastFamilyFound, u"serif");
}

// A code block styled white-space: pre-wrap (or pre, pre-line) outside a
// pre element starts a line at each of its line feeds, while its text and
// objects stay those the white-space rule counts.
TEST(Layout, PreWrapTextStartsALineAtEachLineFeed) {
  struct Case {
    const char* whiteSpace;
    const char* text;
    size_t lines;
  };
  const Case cases[] = {
      {"pre-wrap", "int main() {\n    return 0;\n}", 3},
      {"pre-line", "int main() {\n    return 0;\n}", 3},
      {"pre", "int main() {\n    return 0;\n}", 3},
      {"normal", "int main() {\n    return 0;\n}", 1},
      {"nowrap", "int main() {\n    return 0;\n}", 1},
      {"pre-wrap", "\nfirst\nsecond\n", 3},       // an empty first line; none from the feed before the end tag
      {"pre-wrap", "one\n\nthree", 3},            // an empty line between
      {"pre-wrap", "end.\nnext! and?\nlast", 3},  // across text nodes
      {"pre-wrap", "trailing  \nspace", 2},
      {"pre-wrap", "<span>int</span> main() {\n    <b>return</b> 0;\n}", 3},  // inline elements
      {"pre-wrap", "<span>one\ntwo</span>\n<span>three</span>", 3},           // inherited
  };
  for (const Case& c : cases) {
    LayoutFixture fixture(600, 600);
    LaidOutDocument kept =
        fixture.layOutBody(std::string("<div style=\"white-space: ") + c.whiteSpace + "\">" + c.text + "</div>");
    EXPECT_EQ(boxesOfKind(*kept.layout, kLineBox).size(), c.lines) << c.whiteSpace << " " << c.text;
    LaidOutDocument plain = fixture.layOutBody(std::string("<div>") + c.text + "</div>");
    EXPECT_EQ(kept.layout->totalObjects(), plain.layout->totalObjects()) << c.whiteSpace << " " << c.text;
  }
}

TEST(Layout, CapitalizeChangesOnlyTheFirstLetterOfTheFirstText) {
  LayoutFixture fixture(500, 300);
  LaidOutDocument laidOut = fixture.layOutBody("<p style=\"text-transform: capitalize\">first words<b>x</b> later</p>");
  std::u16string texts;
  for (IBox* box : boxesOfKind(*laidOut.layout, kAnonymousBox))
    texts += static_cast<CAnonymousBox*>(box)->text()->text + u"|";
  EXPECT_EQ(texts, u"First words|x| later|");
}

TEST(Layout, Utf8OffsetsCountMultiByteText) {
  LayoutFixture fixture(300, 300);
  LaidOutDocument laidOut = fixture.layOutBody("<p>a한&#x1F600;b</p>");
  // a (1) + Hangul (3) + a surrogate pair (4) + b (1).
  EXPECT_EQ(utf8OffsetOfObject(*laidOut.layout, 2), 4);
  EXPECT_EQ(utf8OffsetOfObject(*laidOut.layout, 4), 8);
  EXPECT_EQ(objectOfUtf8Offset(*laidOut.layout, 8), 4);
  EXPECT_EQ(objectOfUtf8Offset(*laidOut.layout, 9), 5);
}

}  // namespace
}  // namespace Qorin
