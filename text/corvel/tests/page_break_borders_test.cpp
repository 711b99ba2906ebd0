// A bordered block cut by a page break: each page draws the part of the box
// it holds, the bottom border only where the box ends (CSS 2.1 slices a
// box at a break).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "corvel/epub_render.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "render_fixture.h"

namespace Qorin {
namespace {

const char16_t* kDoc = u"OEBPS/text/boxed.xhtml";

struct Line {
  int32_t x0, y0, x1, y1;
};

// The lines a page draws, from the recording context's "line X,Y-X,Y ..." entries.
std::vector<Line> drawnLines(EpubRender* render, int32_t page) {
  auto dc = lumeno::DeviceContext::createRecording();
  const RECT area{0, 0, 300, 240};
  EXPECT_TRUE(EpubRender_draw(render, kDoc, page, dc.get(), &area, nullptr, nullptr));
  static const std::regex kLine(R"re(^\s*line (-?\d+),(-?\d+)-(-?\d+),(-?\d+)\b.*$)re");
  std::vector<Line> lines;
  for (const std::string& entry : dc->recorded()) {
    std::smatch m;
    if (std::regex_match(entry, m, kLine))
      lines.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])});
  }
  return lines;
}

std::string paragraphsOf(int count) {
  std::string body;
  for (int i = 0; i < count; ++i) body += "<p>Line " + std::to_string(i) + "</p>";
  return body;
}

// The rows at which each page draws a horizontal border line.
std::vector<std::vector<int32_t>> horizontalBorders(const std::string& body) {
  RenderFixture fixture;
  EXPECT_TRUE(fixture.load(kDoc, xhtml(body, "<style>body, p { margin: 0 }</style>")));
  std::vector<std::vector<int32_t>> pages;
  for (int32_t page = 0; page < EpubRender_getPageLength(fixture.render, kDoc); ++page) {
    pages.emplace_back();
    for (const Line& line : drawnLines(fixture.render, page))
      if (line.y0 == line.y1) pages.back().push_back(line.y0);
  }
  return pages;
}

struct BreakCase {
  const char* name;
  std::string body;
  std::vector<std::vector<int32_t>> rows;
};

void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }

class PageBreakBorders : public ::testing::TestWithParam<BreakCase> {};

TEST_P(PageBreakBorders, ATopOrBottomBorderIsDrawnOnlyWhereTheBoxBeginsOrEnds) {
  EXPECT_EQ(horizontalBorders(GetParam().body), GetParam().rows);
}

// A 20 px line is 24 px tall; nine fill 216 px of a 240 px page.
const std::string kBoxed = "<div style=\"border: 1px solid black; padding: 4px\">";

INSTANTIATE_TEST_SUITE_P(
    Boxes, PageBreakBorders,
    ::testing::Values(
        // Its first line does not fit below the nine: the box starts on the
        // next page, whole, instead of leaving an empty sliver here.
        BreakCase{"first_line_on_the_next_page", paragraphsOf(9) + kBoxed + paragraphsOf(2) + "</div>", {{}, {0, 52}}},
        BreakCase{"cut_between_its_lines", kBoxed + paragraphsOf(12) + "</div>", {{0}, {76}}},
        BreakCase{"whole_on_one_page", paragraphsOf(2) + kBoxed + paragraphsOf(2) + "</div>", {{48, 105}}}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return info.param.name; });

// A box with a background whose first line is pushed to the next page: the
// top border drawn at that page's top stays above the background, however
// light it is (a code listing's rgb(230, 230, 230) over rgb(253, 253, 253)).
TEST(PageBreakBackgrounds, TheTopBorderAtThePageTopIsNotPaintedOver) {
  struct Probe {
    int32_t page, y;
    uint32_t rgb;  // 0xRRGGBB at the box's middle column
  };
  struct Case {
    const char* name;
    std::string body;
    std::vector<Probe> probes;
  };
  const std::string boxed =
      "<div style=\"padding: 4px; background-color: rgb(253, 253, 253); border: 1px solid rgb(220, 220, 220); "
      "border-top: 1px solid rgb(230, 230, 230)\">";
  const Case cases[] = {
      {"first_line_on_the_next_page",
       paragraphsOf(9) + boxed + paragraphsOf(2) + "</div>",
       {{1, 0, 0xE6E6E6}, {1, 1, 0xFDFDFD}, {1, 52, 0xDCDCDC}}},
      // Cut between its lines: the next page holds no top edge, only the fill.
      {"cut_between_its_lines", boxed + paragraphsOf(12) + "</div>", {{0, 0, 0xE6E6E6}, {1, 0, 0xFDFDFD}}},
      {"whole_on_one_page",
       paragraphsOf(2) + boxed + paragraphsOf(2) + "</div>",
       {{0, 48, 0xE6E6E6}, {0, 49, 0xFDFDFD}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderFixture fixture;
    ASSERT_TRUE(fixture.load(kDoc, xhtml(c.body, "<style>body, p { margin: 0 }</style>")));
    for (const Probe& probe : c.probes) {
      auto bitmap = lumeno::Bitmap::create(300, 240);
      lumeno::DeviceContext dc;
      dc.selectBitmap(bitmap.get());
      dc.fillRect(RECT{0, 0, 300, 240}, 0xFFFFFF);
      const RECT area{0, 0, 300, 240};
      ASSERT_TRUE(EpubRender_draw(fixture.render, kDoc, probe.page, &dc, &area, nullptr, nullptr));
      EXPECT_EQ(bitmap->pixel(150, probe.y) & 0xFFFFFF, probe.rgb) << "page " << probe.page << " row " << probe.y;
    }
  }
}

}  // namespace
}  // namespace Qorin
