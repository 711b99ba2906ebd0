// Pre-paginated documents: laid out as one page of their viewport's size and
// drawn scaled into the host's area, checked on the drawn pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "corvel/epub_render.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "render_fixture.h"

namespace Qorin {
namespace {

const char16_t* kDoc = u"OEBPS/page.xhtml";

// A 400 x 200 page: its upper half green, then a blue block that runs
// 200 pixels past the viewport's bottom, on a red body.
std::string landscapePage(const std::string& viewport = "width=400, height=200") {
  return xhtml("<div class=\"top\">&#160;</div><div class=\"low\">&#160;</div>",
               "<meta name=\"viewport\" content=\"" + viewport +
                   "\"/><meta name=\"viewport\" content=\"width=100, height=400\"/>"
                   "<style>body { margin: 0; background-color: #FF0000 }"
                   " .top { padding-bottom: 80px; line-height: 20px; background-color: #00FF00 }"
                   " .low { padding-bottom: 280px; line-height: 20px; background-color: #0000FF }</style>");
}

// The colours down the middle column of the 300 x 240 area, top to bottom,
// one letter per 10 rows: w white, g green, b blue, r red.
std::string column(const lumeno::Bitmap& bitmap) {
  std::string colours;
  for (int y = 5; y < bitmap.height(); y += 10) {
    switch (bitmap.pixel(150, y) & 0xFFFFFF) {
      case 0xFFFFFF:
        colours += 'w';
        break;
      case 0x00FF00:
        colours += 'g';
        break;
      case 0x0000FF:
        colours += 'b';
        break;
      case 0xFF0000:
        colours += 'r';
        break;
      default:
        colours += '?';
    }
  }
  return colours;
}

std::string drawn(EpubRender* render) {
  auto bitmap = lumeno::Bitmap::create(300, 240);
  lumeno::DeviceContext dc;
  dc.selectBitmap(bitmap.get());
  dc.fillRect(RECT{0, 0, 300, 240}, 0xFFFFFF);
  const RECT area{0, 0, 300, 240};
  EXPECT_TRUE(EpubRender_draw(render, kDoc, 0, &dc, &area, nullptr, nullptr));
  return column(*bitmap);
}

TEST(FixedLayout, APrePaginatedPageIsScaledToFitAndCutAtItsViewport) {
  RenderFixture fixture;  // a 300 x 240 page
  EpubRender_setFixedLayout(fixture.render, kDoc, 1);
  ASSERT_TRUE(fixture.load(kDoc, landscapePage()));
  EXPECT_EQ(EpubRender_getPageLength(fixture.render, kDoc), 1) << "what runs past the viewport makes no page";
  // 400 x 200 scaled to 300 x 150 and centred: rows 45 to 195, green above
  // the middle, blue below, the blue block's overflow cut off.
  EXPECT_EQ(drawn(fixture.render), "wwwwggggggggbbbbbbbwwwww");
}

TEST(FixedLayout, APrePaginatedPageTellsItsViewportSize) {
  RenderFixture fixture;  // a 300 x 240 page
  SIZE size{};
  ASSERT_TRUE(fixture.load(kDoc, landscapePage()));
  EXPECT_FALSE(EpubRender_getFixedPageSize(fixture.render, kDoc, &size)) << "reflowable";
  EpubRender_setFixedLayout(fixture.render, kDoc, 1);
  ASSERT_TRUE(fixture.load(kDoc, landscapePage()));
  ASSERT_TRUE(EpubRender_getFixedPageSize(fixture.render, kDoc, &size));
  EXPECT_EQ(size.cx, 400);
  EXPECT_EQ(size.cy, 200);
  EXPECT_FALSE(EpubRender_getFixedPageSize(fixture.render, u"OEBPS/other.xhtml", &size));
  EXPECT_FALSE(EpubRender_getFixedPageSize(fixture.render, kDoc, nullptr));
  EXPECT_FALSE(EpubRender_getFixedPageSize(nullptr, kDoc, &size));
}

TEST(FixedLayout, ASideTheViewportLeavesToTheDeviceIsThePageAreas) {
  RenderFixture fixture;
  EpubRender_setFixedLayout(fixture.render, kDoc, 1);
  ASSERT_TRUE(fixture.load(kDoc, landscapePage("width=600, height=device-height")));
  // 600 x 240 into 300 x 240: 300 x 120 from row 60; green for 100 of 240 rows.
  EXPECT_EQ(drawn(fixture.render), "wwwwwwgggggbbbbbbbwwwwww");
}

TEST(FixedLayout, MarkingADocumentLaysItOutAgainAndUnmarkingRestoresItsPages) {
  RenderFixture fixture;
  ASSERT_TRUE(fixture.load(kDoc, paragraphs(40, "<meta name=\"viewport\" content=\"width=400, height=200\"/>")));
  const int32_t reflowed = EpubRender_getPageLength(fixture.render, kDoc);
  EXPECT_GT(reflowed, 1);
  EpubRender_setFixedLayout(fixture.render, kDoc, 1);
  EXPECT_EQ(EpubRender_getPageLength(fixture.render, kDoc), 1);
  EpubRender_setFixedLayout(fixture.render, kDoc, 0);
  EXPECT_EQ(EpubRender_getPageLength(fixture.render, kDoc), reflowed);
}

TEST(FixedLayout, PositionedBlocksStandAtTheirOffsetsOutOfTheFlow) {
  RenderFixture fixture;
  EpubRender_setFixedLayout(fixture.render, kDoc, 1);
  // A green block over the left half of a red one that fills the page, both
  // from the corner; then a positioned paragraph and one in the flow, which
  // starts at the top as if the blocks were not there.
  ASSERT_TRUE(fixture.load(
      kDoc, xhtml("<div style=\"position: absolute; top: 0; left: 0; width: 400px; height: 200px; "
                  "background-color: #FF0000\"></div>"
                  "<div style=\"position: absolute; top: 0; left: 0; width: 200px; height: 200px; "
                  "background-color: #00FF00\"></div>"
                  "<p style=\"position: absolute; top: 150px; left: 0; margin: 0\">placed</p><p>flowing</p>",
                  "<meta name=\"viewport\" content=\"width=400, height=200\"/><style>body { margin: 0 }</style>")));
  auto dc = lumeno::DeviceContext::createRecording();
  const RECT area{0, 0, 400, 200};
  auto bitmap = lumeno::Bitmap::create(400, 200);
  dc->selectBitmap(bitmap.get());
  dc->fillRect(area, 0xFFFFFF);
  ASSERT_TRUE(EpubRender_draw(fixture.render, kDoc, 0, dc.get(), &area, nullptr, nullptr));
  EXPECT_EQ(dc->recorded(), (std::vector<std::string>{
                                "fillRect 0,0,400,200 #FFFFFF",
                                "  fillRect 0,0,400,200 #FFFFFF",  // the page, off screen
                                "  fillRect 0,0,400,200 #FF0000",
                                "  fillRect 0,0,200,200 #00FF00",
                                "  text 0,152,60,172 #000000 size 20 \"placed\" format 0",
                                "  text 0,22,70,42 #000000 size 20 \"flowing\" format 0",
                                "stretchBlt 0,0,400,200 <- 0,0,400,200",
                            }));
  EXPECT_EQ(bitmap->pixel(100, 100) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(bitmap->pixel(300, 100) & 0xFFFFFF, 0xFF0000u);
}

// An absolutely positioned picture is a block at its offsets, as any
// absolutely positioned box is, not a picture in the line it was written in.
TEST(FixedLayout, APositionedPictureStandsAtItsOffsetsOutOfTheFlow) {
  RenderFixture fixture;
  fixture.imageSizes[u"OEBPS/images/a.png"] = SIZE{100, 17};
  EpubRender_setFixedLayout(fixture.render, kDoc, 1);
  ASSERT_TRUE(fixture.load(
      kDoc, xhtml("<p>heading</p><img src=\"images/a.png\" style=\"position: absolute; top: 140px; left: 40px; "
                  "width: 200px; height: 34px; margin: 0\"/><p>after</p>",
                  "<meta name=\"viewport\" content=\"width=400, height=200\"/>"
                  "<style>body { margin: 0 } p { margin: 0 }</style>")));
  auto dc = lumeno::DeviceContext::createRecording();
  const RECT area{0, 0, 400, 200};
  ASSERT_TRUE(EpubRender_draw(fixture.render, kDoc, 0, dc.get(), &area, nullptr, nullptr));
  ASSERT_EQ(fixture.drawnImages.size(), 1u);
  const RECT placed = fixture.drawnImages[0].second;
  EXPECT_EQ((std::vector<int32_t>{placed.left, placed.top, placed.right, placed.bottom}),
            (std::vector<int32_t>{40, 140, 240, 174}));
  // The paragraph after it follows the heading directly.
  const std::vector<std::string> recorded = dc->recorded();
  EXPECT_NE(std::find(recorded.begin(), recorded.end(), "  text 0,26,50,46 #000000 size 20 \"after\" format 0"),
            recorded.end());
}

// A pre-paginated page is laid out at its viewport's size whatever the
// host's page: a picture sized to fill a page taller than the host's is not
// held to the host's height.
TEST(FixedLayout, APictureSizedToThePageFillsAViewportTallerThanTheHostsPage) {
  RenderFixture fixture;  // a 300 x 240 page
  fixture.imageSizes[u"OEBPS/images/a.png"] = SIZE{100, 75};
  EpubRender_setFixedLayout(fixture.render, kDoc, 1);
  ASSERT_TRUE(fixture.load(kDoc, xhtml("<img src=\"images/a.png\" style=\"width: 400px; height: 300px\"/>",
                                       "<meta name=\"viewport\" content=\"width=400, height=300\"/>"
                                       "<style>body { margin: 0 }</style>")));
  auto dc = lumeno::DeviceContext::createRecording();
  const RECT area{0, 0, 400, 300};
  ASSERT_TRUE(EpubRender_draw(fixture.render, kDoc, 0, dc.get(), &area, nullptr, nullptr));
  ASSERT_EQ(fixture.drawnImages.size(), 1u);
  const RECT placed = fixture.drawnImages[0].second;
  EXPECT_EQ((std::vector<int32_t>{placed.left, placed.top, placed.right, placed.bottom}),
            (std::vector<int32_t>{0, 0, 400, 300}));
}

// A positioned box is placed by any of its four offsets, lengths or
// percentages of the page; placed by its right offset alone, a box of no
// set width is as wide as its text.
TEST(FixedLayout, PositionedBlocksHonourAllFourOffsets) {
  struct Case {
    const char* style;
    const char* drawn;  // the green block, or the text, as the page draws it
  };
  const Case cases[] = {
      {"right: 0; bottom: 0; width: 100px; height: 50px", "  fillRect 300,150,400,200 #00FF00"},
      {"right: 10px; top: 20px; width: 100px; height: 50px", "  fillRect 290,20,390,70 #00FF00"},
      {"left: 10%; bottom: 25%; width: 100px; height: 50px", "  fillRect 40,100,140,150 #00FF00"},
      {"left: 50px; right: 50px; top: 0; height: 50px", "  fillRect 50,0,350,50 #00FF00"},
      {"right: 0; bottom: 0; background-color: #FFFFFF", "  text 340,178,400,198 #000000 size 20 \"placed\" format 0"},
  };
  for (const Case& c : cases) {
    RenderFixture fixture;
    EpubRender_setFixedLayout(fixture.render, kDoc, 1);
    ASSERT_TRUE(fixture.load(
        kDoc, xhtml(std::string("<p style=\"position: absolute; margin: 0; line-height: 20px; "
                                "background-color: #00FF00; ") +
                        c.style + "\">placed</p><p>flowing</p>",
                    "<meta name=\"viewport\" content=\"width=400, height=200\"/><style>body { margin: 0 }</style>")));
    auto dc = lumeno::DeviceContext::createRecording();
    const RECT area{0, 0, 400, 200};
    ASSERT_TRUE(EpubRender_draw(fixture.render, kDoc, 0, dc.get(), &area, nullptr, nullptr));
    const std::vector<std::string> recorded = dc->recorded();
    std::string all;
    for (const std::string& line : recorded) all += line + "\n";
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), c.drawn), recorded.end()) << c.style << "\n" << all;
  }
}

TEST(FixedLayout, PointsOfTheScaledPageFindWhatIsDrawnThere) {
  RenderFixture fixture;
  EpubRender_setFixedLayout(fixture.render, kDoc, 1);
  // "link" spans x 0 to 40 and y 0 to 20 of a 400 x 200 page, drawn at 3/4
  // size from row 45 of the 300 x 240 area: x 0 to 30, y 45 to 60.
  ASSERT_TRUE(fixture.load(kDoc, xhtml("<p style=\"margin: 0\"><a href=\"next.xhtml\">link</a></p>",
                                       "<meta name=\"viewport\" content=\"width=400, height=200\"/>"
                                       "<style>body { margin: 0 }</style>")));
  drawn(fixture.render);
  struct Case {
    POINT point;
    const char* href;
  };
  const Case cases[] = {
      {{15, 52}, "OEBPS/next.xhtml"}, {{28, 58}, "OEBPS/next.xhtml"}, {{15, 10}, nullptr}, {{35, 52}, nullptr}};
  for (const Case& c : cases) {
    const char16_t* href = EpubRender_getHref(fixture.render, kDoc, 0, &c.point);
    EXPECT_EQ(href ? std::string(href, href + std::char_traits<char16_t>::length(href)) : "(none)",
              c.href ? c.href : "(none)")
        << c.point.x << "," << c.point.y;
    EXPECT_EQ(EpubRender_isAnchor(fixture.render, kDoc, 0, &c.point), c.href != nullptr);
  }
}

TEST(FixedLayout, HostileSizesAndOffsetsStayBounded) {
  RenderFixture fixture;
  EpubRender_setFixedLayout(fixture.render, kDoc, 1);
  ASSERT_TRUE(fixture.load(
      kDoc, xhtml("<div style=\"position: absolute; left: -99999999999px; top: 99999999999px; "
                  "width: 99999999999px; height: 99999999999px; background-color: #FF0000\">far</div><p>near</p>",
                  "<meta name=\"viewport\" content=\"width=99999999999999, height=99999999999999\"/>")));
  EXPECT_EQ(EpubRender_getPageLength(fixture.render, kDoc), 1);
  EXPECT_EQ(drawn(fixture.render).find('r'), std::string::npos) << "the block lies far off the page";
}

// A pre-paginated page is drawn as it was designed: a side margin wider
// than half the page keeps its width there (a reflowable page would scale
// it down to leave the text half the page).
TEST(FixedLayout, APrePaginatedPageKeepsItsWideSideMargins) {
  RenderFixture fixture;
  EpubRender_setFixedLayout(fixture.render, kDoc, 1);
  ASSERT_TRUE(fixture.load(
      kDoc, xhtml("<div style=\"margin-left: 300px; padding-bottom: 150px; line-height: 20px; "
                  "background-color: #00FF00\">&#160;</div>",
                  "<meta name=\"viewport\" content=\"width=400, height=200\"/><style>body { margin: 0 }</style>")));
  auto bitmap = lumeno::Bitmap::create(400, 200);
  lumeno::DeviceContext dc;
  dc.selectBitmap(bitmap.get());
  const RECT area{0, 0, 400, 200};
  dc.fillRect(area, 0xFFFFFF);
  ASSERT_TRUE(EpubRender_draw(fixture.render, kDoc, 0, &dc, &area, nullptr, nullptr));
  EXPECT_EQ(bitmap->pixel(250, 100) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(bitmap->pixel(350, 100) & 0xFFFFFF, 0x00FF00u);
}

}  // namespace
}  // namespace Qorin
