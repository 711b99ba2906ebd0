// Point queries, words under a point, forced alignment, highlights across
// pages, kept search hits, the one-shot search item and the selection box,
// through the exports with a recording device context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "corvel/epub_render.h"
#include "platform/device_context.h"
#include "render_fixture.h"

namespace Qorin {
namespace {

const char16_t* kDoc = u"OEBPS/text/ch1.xhtml";
const RECT kArea{0, 0, 300, 240};

std::vector<std::string> drawPage(EpubRender* render, int32_t page, EpubScrapDrawCallback callback = nullptr,
                                  void* data = nullptr, const char16_t* name = kDoc) {
  auto dc = lumeno::DeviceContext::createRecording();
  EXPECT_TRUE(EpubRender_draw(render, name, page, dc.get(), &kArea, callback, data));
  return dc->recorded();
}

int countStarting(const std::vector<std::string>& lines, const std::string& head) {
  int count = 0;
  for (const std::string& line : lines) count += line.rfind(head, 0) == 0;
  return count;
}

TEST(RenderQueries, PointsFindTextLinksAndImages) {
  RenderFixture fixture;
  fixture.imageSizes[u"OEBPS/images/a.png"] = SIZE{40, 20};
  ASSERT_TRUE(fixture.load(
      kDoc, xhtml("<p>Plain <a href=\"ch2.xhtml#x\">inner</a> <a href=\"http://e.org/\">out</a></p>"
                  "<p><img src=\"../images/a.png\"/><a href=\"ch1.xhtml#n\"><img src=\"../images/a.png\"/></a></p>")));
  // Body margin 8, paragraph margin 20: the first line spans y 28 to 52.
  struct Case {
    POINT point;
    EpubObjectType type;
    bool link;
    const char16_t* href;
  } cases[] = {
      {{10, 35}, EPUB_OBJECT_TEXT, false, nullptr},
      {{80, 35}, EPUB_OBJECT_INTERNAL_LINK_TEXT, true, u"OEBPS/text/ch2.xhtml#x"},
      {{140, 35}, EPUB_OBJECT_EXTERNAL_LINK_TEXT, true, u"http://e.org/"},
      {{20, 80}, EPUB_OBJECT_IMAGE, false, nullptr},
      {{60, 80}, EPUB_OBJECT_LINKED_IMAGE, true, u"OEBPS/text/ch1.xhtml#n"},
      {{250, 200}, EPUB_OBJECT_NOTHING, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
    EXPECT_EQ(EpubRender_getObjectType(fixture.render, kDoc, 0, &c.point), c.type);
    EXPECT_EQ(EpubRender_isAnchor(fixture.render, kDoc, 0, &c.point), c.link);
    const char16_t* href = EpubRender_getHref(fixture.render, kDoc, 0, &c.point);
    EXPECT_EQ(href ? std::u16string(href) : u"(none)", c.href ? c.href : u"(none)");
  }
  POINT image{20, 80}, linked{60, 80};
  const char16_t* path = EpubRender_getImage(fixture.render, kDoc, 0, &image);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::u16string(path), u"OEBPS/images/a.png");
  EXPECT_EQ(EpubRender_getImage(fixture.render, kDoc, 0, &linked), path);  // the same kept copy
  POINT text{10, 35};
  EXPECT_EQ(EpubRender_getImage(fixture.render, kDoc, 0, &text), nullptr);
}

TEST(RenderQueries, ObjectInfoNarrowsTextToTheWordUnderThePoint) {
  RenderFixture fixture;
  // "alpha beta": letters 10 px, the space 5 px, from x = 8.
  ASSERT_TRUE(fixture.load(kDoc, xhtml("<p>alpha beta</p><p>single</p>")));
  EpubObjectInfo info{};
  POINT second{8 + 55 + 15, 35};
  ASSERT_TRUE(EpubRender_getObjectInfo(fixture.render, kDoc, 0, &second, &info, 0));
  EXPECT_EQ(info.type, EPUB_OBJECT_TEXT);
  EXPECT_EQ(std::u16string(info.text), u"beta");
  EXPECT_EQ(info.first, 6);
  EXPECT_EQ(info.end, 10);
  EXPECT_EQ(info.left, 8 + 55);
  EXPECT_EQ(info.right, 8 + 95);
  // The line at 20 (the body's 8-px margin and the paragraph's 20-px one
  // collapse into one), its baseline 17 below, the text's top 15 above that.
  EXPECT_EQ(info.top, 22);
  EXPECT_EQ(info.bottom, 42);
  POINT first{12, 35};
  ASSERT_TRUE(EpubRender_getObjectInfo(fixture.render, kDoc, 0, &first, &info, 0));
  EXPECT_EQ(std::u16string(info.text), u"alpha");
  EXPECT_EQ(info.first, 0);
  EXPECT_EQ(info.end, 5);
  // A run without spaces answers whole; beside a line only anyX answers.
  POINT beside{250, 80};
  EXPECT_FALSE(EpubRender_getObjectInfo(fixture.render, kDoc, 0, &beside, &info, 0));
  ASSERT_TRUE(EpubRender_getObjectInfo(fixture.render, kDoc, 0, &beside, &info, 1));
  EXPECT_EQ(std::u16string(info.text), u"single");
  EXPECT_EQ(info.first, 10);
  EXPECT_EQ(info.end, 16);
}

TEST(RenderQueries, ForcedAlignmentRealignsLinesBothWays) {
  RenderFixture fixture;
  ASSERT_TRUE(fixture.load(kDoc, xhtml("<p>A paragraph long enough to wrap over two lines here.</p>")));
  auto runs = [&] {
    std::vector<std::string> lines = drawPage(fixture.render, 0);
    std::vector<std::string> text;
    for (const std::string& line : lines)
      if (line.rfind("text ", 0) == 0) text.push_back(line);
    return text;
  };
  const std::vector<std::string> left = runs();
  EpubRender_setUseOnlyThisTextAlign(fixture.render, EPUB_TEXT_ALIGN_JUSTIFY, 1);
  const std::vector<std::string> justified = runs();
  ASSERT_EQ(justified.size(), 2u);
  EXPECT_NE(justified[0].find("advances"), std::string::npos);
  EXPECT_EQ(justified[1], left[1]);  // the paragraph's last line keeps its natural end
  EpubRender_setUseOnlyThisTextAlign(fixture.render, EPUB_TEXT_ALIGN_LEFT, 1);
  EXPECT_EQ(runs(), left);
  EpubRender_setUseOnlyThisTextAlign(fixture.render, EPUB_TEXT_ALIGN_JUSTIFY, 1);
  EXPECT_EQ(runs(), justified);
  EpubRender_setUseOnlyThisTextAlign(fixture.render, EPUB_TEXT_ALIGN_RIGHT, 1);
  const std::vector<std::string> right = runs();
  EXPECT_NE(right[1], left[1]);
  EpubRender_setUseOnlyThisTextAlign(fixture.render, 0, 0);
  EXPECT_EQ(runs(), left);
}

// A line that ends at a forced break (a br, a line feed that white-space
// or `pre` keeps) is aligned as a paragraph's last line, so a justified
// book's code lines are not stretched; a line that wrapped still is.
TEST(RenderQueries, LinesEndingAtAForcedBreakAreNotJustified) {
  const char* const bodies[] = {
      "<p>Short words<br/>and more</p>",
      "<p style=\"white-space: pre-wrap\">Short words\nand more</p>",
      "<pre>Short words\nand more</pre>",
      "<pre><code><span>Short words</span>\n<span>and more</span></code></pre>",
  };
  for (const char* body : bodies) {
    RenderFixture fixture;
    ASSERT_TRUE(
        fixture.load(kDoc, xhtml(std::string("<p>A paragraph long enough to wrap over two lines here.</p>") + body,
                                 "<style>body { text-align: justify }</style>")));
    EXPECT_EQ(countStarting(drawPage(fixture.render, 0), "text "), 4) << body;
    int justified = 0;
    for (const std::string& line : drawPage(fixture.render, 0)) justified += line.find("advances") != std::string::npos;
    EXPECT_EQ(justified, 1) << body;
  }
}

// The left x of each text run drawn on the first page.
std::vector<int> runLefts(EpubRender* render) {
  std::vector<int> lefts;
  for (const std::string& line : drawPage(render, 0))
    if (line.rfind("text ", 0) == 0) lefts.push_back(std::stoi(line.substr(5)));
  return lefts;
}

TEST(RenderQueries, CentringMeasuresFromTheBlockRightEdgeAndUndoesExactly) {
  RenderFixture fixture;
  // Body margin 8 on a 300 px page: the indented block spans x 108 to 292,
  // the plain paragraph x 8 to 292.  "Word" and "Left" are 40 px wide.
  ASSERT_TRUE(fixture.load(kDoc, xhtml("<div style=\"margin-left: 100px\"><p style=\"text-align: center\">Word</p>"
                                       "</div><p>Left</p>")));
  const std::vector<int> natural = runLefts(fixture.render);
  ASSERT_EQ(natural.size(), 2u);
  EXPECT_EQ(natural[0], 108 + (184 - 40) / 2);
  EXPECT_EQ(natural[1], 8);
  struct Step {
    int32_t alignment;
    std::vector<int> lefts;
  } steps[] = {
      {EPUB_TEXT_ALIGN_CENTER, {180, 8 + (284 - 40) / 2}},
      {EPUB_TEXT_ALIGN_RIGHT, {292 - 40, 292 - 40}},
      {EPUB_TEXT_ALIGN_CENTER, {180, 8 + (284 - 40) / 2}},
      {EPUB_TEXT_ALIGN_LEFT, {108, 8}},
  };
  for (const Step& step : steps) {
    EpubRender_setUseOnlyThisTextAlign(fixture.render, step.alignment, 1);
    EXPECT_EQ(runLefts(fixture.render), step.lefts) << "forced " << step.alignment;
    // Undoing any forced alignment returns every line to where it was.
    EpubRender_setUseOnlyThisTextAlign(fixture.render, 0, 0);
    EXPECT_EQ(runLefts(fixture.render), natural) << "after forced " << step.alignment;
  }
}

// Centred text stays inside a block that sets its width, a share of it or
// a maximum, and a block whose side margins are auto stands in the middle
// of the room it was given.  The page's column runs from x 8 to 292 (284
// px); "Word" is 40 px wide, "Two words" 85.
TEST(RenderQueries, CentringKeepsToTheBlocksOwnBox) {
  struct Case {
    const char* style;
    const char* text;
    int left;  // of the first run drawn
  };
  const Case cases[] = {
      {"width: 200px; text-align: center", "Word", 8 + (200 - 40) / 2},
      {"width: 50%; text-align: center", "Word", 8 + (142 - 40) / 2},
      {"max-width: 100px; text-align: center", "Word", 8 + (100 - 40) / 2},
      {"width: 200px; padding: 0 10px; border-left: 4px solid; text-align: center", "Word", 22 + (200 - 40) / 2},
      {"margin-left: 100px; text-align: center", "Word", 108 + (184 - 40) / 2},
      {"width: 200px; text-align: center", "Two <b>words</b>", 8 + (200 - 85) / 2},
      {"text-align: center", "Word", 8 + (284 - 40) / 2},
      // Auto side margins.
      {"width: 200px; margin: 0 auto", "Word", 8 + (284 - 200) / 2},
      {"width: 200px; margin: 0 auto; text-align: center", "Word", 8 + (284 - 200) / 2 + (200 - 40) / 2},
      {"max-width: 100px; margin: 0 auto", "Word", 8 + (284 - 100) / 2},
      {"width: 100px; margin: 0 0 0 auto", "Word", 292 - 100},
      {"width: 100px; margin: 0 auto 0 0", "Word", 8},
      {"margin: 0 auto", "Word", 8},
      {"width: 400px; margin: 0 auto", "Word", 8},
      {"width: 100px; margin: 0 auto; float: left", "Word", 8},
  };
  for (const Case& c : cases) {
    RenderFixture fixture;
    ASSERT_TRUE(fixture.load(kDoc, xhtml(std::string("<div style=\"") + c.style + "\">" + c.text + "</div>")));
    const std::vector<int> lefts = runLefts(fixture.render);
    ASSERT_FALSE(lefts.empty()) << c.style;
    EXPECT_EQ(lefts[0], c.left) << c.style << " " << c.text;
    // Forced left alignment and back: every line returns to where it was.
    EpubRender_setUseOnlyThisTextAlign(fixture.render, EPUB_TEXT_ALIGN_LEFT, 1);
    EpubRender_setUseOnlyThisTextAlign(fixture.render, 0, 0);
    EXPECT_EQ(runLefts(fixture.render), lefts) << c.style;
  }
}

struct Part {
  int32_t part, first, end;
};

void collectPart(void* data, int32_t part, const RECT*, int32_t first, int32_t end) {
  static_cast<std::vector<Part>*>(data)->push_back(Part{part, first, end});
}

TEST(RenderQueries, HighlightAcrossAPageBreakReportsItsParts) {
  RenderFixture fixture;
  ASSERT_TRUE(fixture.load(kDoc, paragraphs(12)));
  ASSERT_GE(EpubRender_getPageLength(fixture.render, kDoc), 3);
  const int32_t page1 = EpubRender_getObjectIndex(fixture.render, kDoc, 1);
  const int32_t page2 = EpubRender_getObjectIndex(fixture.render, kDoc, 2);
  // From the middle of page 0 into the middle of page 1, and one ending exactly with page 1's last object.
  EpubRender_addScrap(fixture.render, kDoc, EPUB_SCRAP_FILL, page1 - 10, page1 + 40, 0xFF, 0);
  EpubRender_addScrap(fixture.render, kDoc, EPUB_SCRAP_UNDERLINE, page1 - 5, page2, 0xFF00, 0);
  std::vector<Part> parts;
  drawPage(fixture.render, 0, collectPart, &parts);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].part, EPUB_SCRAP_PART_GOES_ON);
  EXPECT_EQ(parts[1].part, EPUB_SCRAP_PART_GOES_ON);
  parts.clear();
  std::vector<std::string> lines = drawPage(fixture.render, 1, collectPart, &parts);
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0].part, EPUB_SCRAP_PART_GOES_ON);
  EXPECT_EQ(parts[1].part, EPUB_SCRAP_PART_ENDS);
  EXPECT_EQ(parts[1].end, page1 + 40);
  EXPECT_EQ(parts[2].part, EPUB_SCRAP_PART_GOES_ON);
  EXPECT_EQ(parts[3].part, EPUB_SCRAP_PART_ENDS);
  EXPECT_EQ(parts[3].end, page2);
  EXPECT_GT(countStarting(lines, "line "), 0);  // the underline
  parts.clear();
  drawPage(fixture.render, 2, collectPart, &parts);
  EXPECT_TRUE(parts.empty());
}

TEST(RenderQueries, KeptHitsShowOnlyWhileTheOptionsKeepThem) {
  RenderFixture fixture;
  ASSERT_TRUE(fixture.load(kDoc, paragraphs(2)));
  EpubSearchContext options{0, 0, 1, 0x00FF00, 0};
  EpubRender_setSearchContext(fixture.render, &options);
  ASSERT_EQ(EpubRender_search(fixture.render, kDoc, nullptr, 0, u"words", nullptr, nullptr), 2);
  EXPECT_EQ(countStarting(drawPage(fixture.render, 0), "fillRect"), 2);
  EpubRender_setSearchContext(fixture.render, nullptr);
  EXPECT_EQ(countStarting(drawPage(fixture.render, 0), "fillRect"), 0);
  EpubRender_setSearchContext(fixture.render, &options);
  EXPECT_EQ(countStarting(drawPage(fixture.render, 0), "fillRect"), 2);
  EpubRender_clearSearchDatas(fixture.render);
  EXPECT_EQ(countStarting(drawPage(fixture.render, 0), "fillRect"), 0);
}

// The highlight of a hit found across inline elements lies exactly over the
// letters found: from the first letter of the word (or phrase) to its last,
// on its line, wherever markup cuts the word into runs, the drawn space of a
// dropped line break inside a phrase included.  A letter advances
// 10 px and a space 5 px; the word starts `lead` px after its line's start.
TEST(RenderQueries, KeptHitOfAWordSplitByMarkupIsHighlightedOverTheWord) {
  struct Case {
    const char* body;
    const char16_t* word;
    int32_t first, end;  // the hit's objects
    const char16_t* highlighted;
    int32_t lead, width;
  };
  for (const Case& c : {
           Case{"<p>Oat ce<b>rea</b>l <i>bowl</i></p>", u"cereal", 4, 10, u"cereal", 35, 60},
           Case{"<p>Fresh br<span></span>ead <i>roll</i></p>", u"bread", 6, 11, u"bread", 55, 50},
           Case{"<p>Enter <b>Lane</b> bows</p>", u"enter lane", 0, 10, u"Enter Lane", 0, 95},
           Case{"<p>Enter\n    <b>Lane</b> bows</p>", u"enter lane", 0, 9, u"EnterLane", 0, 95},
           // In `pre` from the first letter to the last, not to the edge.
           Case{"<pre>int cereal = 1;\nbowl</pre>", u"cereal", 4, 10, u"cereal", 35, 60},
           Case{"<pre>oat cereal\nbowl</pre>", u"cereal", 4, 10, u"cereal", 35, 60},
           Case{"<pre>cereal</pre>", u"cereal", 0, 6, u"cereal\n", 0, 60},
           Case{"<pre>a\n  oat ce<b>rea</b>l;</pre>", u"cereal", 7, 13, u"cereal", 45, 60},
       }) {
    SCOPED_TRACE(c.body);
    RenderFixture fixture;
    ASSERT_TRUE(fixture.load(kDoc, xhtml(c.body)));
    EpubSearchContext options{0, 0, 1, 0x00FF00, 0};
    EpubRender_setSearchContext(fixture.render, &options);
    struct Hit {
      int32_t page = -2, objectIndex = -1, count = 0;
    } hit;
    auto collect = [](void* data, const char16_t*, int32_t, int32_t page, int32_t objectIndex, const char16_t*) {
      auto* found = static_cast<Hit*>(data);
      if (page >= 0) *found = Hit{page, objectIndex, found->count + 1};
      return true;
    };
    ASSERT_EQ(EpubRender_search(fixture.render, kDoc, nullptr, 0, c.word, collect, &hit), 1);
    EXPECT_EQ(hit.count, 1);
    EXPECT_EQ(hit.page, 0);
    EXPECT_EQ(hit.objectIndex, c.first);
    const char16_t* text = EpubRender_getScrapText(fixture.render, kDoc, c.first, c.end);
    EXPECT_EQ(std::u16string(text ? text : u"(none)"), c.highlighted);

    std::vector<RECT> fills;
    for (const std::string& line : drawPage(fixture.render, 0)) {
      RECT r{};
      if (std::sscanf(line.c_str(), "fillRect %d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) == 4)
        fills.push_back(r);
    }
    const std::vector<DrawnText> runs = drawnTexts(fixture, kDoc);
    ASSERT_FALSE(runs.empty());
    const int32_t lineLeft = runs.front().left;
    ASSERT_FALSE(fills.empty());
    // Side by side on the word's line, with no hole and no overlap.
    std::sort(fills.begin(), fills.end(), [](const RECT& a, const RECT& b) { return a.left < b.left; });
    EXPECT_EQ(fills.front().left, lineLeft + c.lead);
    EXPECT_EQ(fills.back().right, lineLeft + c.lead + c.width);
    for (size_t i = 1; i < fills.size(); ++i) {
      EXPECT_EQ(fills[i].left, fills[i - 1].right);
      EXPECT_EQ(fills[i].top, fills.front().top);
    }
  }
}

TEST(RenderQueries, SearchItemIsDrawnOnceAndDroppedByAnyDrawing) {
  RenderFixture fixture;
  ASSERT_TRUE(fixture.load(kDoc, paragraphs(2)));
  ASSERT_TRUE(fixture.load(u"b.xhtml", paragraphs(2)));
  EpubRender_setSearchDrawItem(fixture.render, kDoc, 0, 5);
  EXPECT_EQ(countStarting(drawPage(fixture.render, 0), "fillRect"), 1);
  EXPECT_EQ(countStarting(drawPage(fixture.render, 0), "fillRect"), 0);
  EpubRender_setSearchDrawItem(fixture.render, kDoc, 0, 5);
  EXPECT_FALSE(EpubRender_draw(fixture.render, kDoc, 9, nullptr, &kArea, nullptr, nullptr));  // kept by a failure
  EXPECT_EQ(countStarting(drawPage(fixture.render, 0), "fillRect"), 1);
  EpubRender_setSearchDrawItem(fixture.render, kDoc, 0, 5);
  EXPECT_EQ(countStarting(drawPage(fixture.render, 0, nullptr, nullptr, u"b.xhtml"), "fillRect"), 0);
  EXPECT_EQ(countStarting(drawPage(fixture.render, 0), "fillRect"), 0);
}

TEST(RenderQueries, SelectionBoxPaintsOnlyThePageShown) {
  RenderFixture fixture;
  ASSERT_TRUE(fixture.load(kDoc, paragraphs(12)));
  const int32_t page1 = EpubRender_getObjectIndex(fixture.render, kDoc, 1);
  auto selection = [&](int32_t first, int32_t end) {
    auto dc = lumeno::DeviceContext::createRecording();
    EpubRender_drawSelectionBox(fixture.render, kDoc, dc.get(), &kArea, first, end, 0x808080, 0);
    return countStarting(dc->recorded(), "fillRect");
  };
  // Before any drawing: the page holding the range's start.
  EXPECT_GT(selection(page1 - 3, page1 + 3), 0);
  drawPage(fixture.render, 1);
  EXPECT_EQ(selection(0, 10), 0);  // on page 0, not shown
  EXPECT_EQ(selection(page1 - 3, page1 + 3), 1);
  EXPECT_EQ(selection(page1 + 3, page1 + 3), 0);
}

// Two-page view draws a page into each of two areas; the selection box paints
// over the page drawn in the area it is given, whichever was drawn last, and
// over nothing where another document's page was drawn.
TEST(RenderQueries, SelectionBoxPaintsThePageDrawnInItsAreaOfASpread) {
  RenderFixture fixture;
  ASSERT_TRUE(fixture.load(kDoc, paragraphs(12)));
  ASSERT_TRUE(fixture.load(u"b.xhtml", paragraphs(2)));
  const RECT left{0, 0, 300, 240}, right{300, 0, 600, 240};
  const int32_t page1 = EpubRender_getObjectIndex(fixture.render, kDoc, 1);
  const int32_t page2 = EpubRender_getObjectIndex(fixture.render, kDoc, 2);
  auto draw = [&](const char16_t* name, int32_t page, const RECT& area) {
    auto dc = lumeno::DeviceContext::createRecording();
    ASSERT_TRUE(EpubRender_draw(fixture.render, name, page, dc.get(), &area, nullptr, nullptr));
  };
  auto fills = [&](const RECT& area, int32_t first, int32_t end) {
    auto dc = lumeno::DeviceContext::createRecording();
    EpubRender_drawSelectionBox(fixture.render, kDoc, dc.get(), &area, first, end, 0x808080, 0);
    return countStarting(dc->recorded(), "fillRect");
  };
  draw(kDoc, 1, left);
  draw(kDoc, 2, right);
  const struct Case {
    const char* what;
    RECT area;
    int32_t first, end;
    bool painted;
  } cases[] = {
      {"left page's text in the left area", left, page1 + 1, page1 + 4, true},
      {"left page's text in the right area", right, page1 + 1, page1 + 4, false},
      {"right page's text in the right area", right, page2 + 1, page2 + 4, true},
      {"right page's text in the left area", left, page2 + 1, page2 + 4, false},
      {"across the spread, left part", left, page2 - 3, page2 + 3, true},
      {"across the spread, right part", right, page2 - 3, page2 + 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fills(c.area, c.first, c.end) > 0, c.painted);
  }
  // The next spread begins another document on its right page.
  draw(u"b.xhtml", 0, right);
  EXPECT_EQ(fills(right, page2 + 1, page2 + 4), 0);
  EXPECT_GT(fills(left, page1 + 1, page1 + 4), 0);
}

TEST(RenderQueries, OpaqueHighlightsCoverAndTranslucentOnesBlend) {
  RenderFixture fixture;
  ASSERT_TRUE(fixture.load(kDoc, xhtml("<p>alpha beta</p>", "<style>body { background-color: #000000 }</style>")));
  auto bitmap = lumeno::Bitmap::create(300, 240);
  lumeno::DeviceContext dc;
  dc.selectBitmap(bitmap.get());
  // "alpha" spans x 8 to 58, y 30 to 50; "beta" x 63 to 103.
  EpubRender_addScrap(fixture.render, kDoc, EPUB_SCRAP_FILL, 0, 5, 0xFFFFFF, 0);
  EpubRender_addScrap(fixture.render, kDoc, EPUB_SCRAP_FILL, 6, 10, 0xFFFFFF, 128);
  ASSERT_TRUE(EpubRender_draw(fixture.render, kDoc, 0, &dc, &kArea, nullptr, nullptr));
  EXPECT_EQ(bitmap->pixel(30, 40) & 0xFFFFFF, 0xFFFFFFu);
  const uint32_t blended = bitmap->pixel(80, 40) & 0xFF;
  EXPECT_GE(blended, 0x7Fu);
  EXPECT_LE(blended, 0x81u);
  EXPECT_EQ(bitmap->pixel(120, 40) & 0xFFFFFF, 0u);
}

}  // namespace
}  // namespace Qorin
