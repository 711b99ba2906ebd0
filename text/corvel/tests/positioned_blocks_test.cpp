// Absolutely positioned blocks of a reflowable page: one placed wholly left
// of the page (a heading hidden with "left: -999em") or clipped to nothing
// (a "visually hidden" heading of one pixel) is neither drawn on the page
// nor takes room in the flow; its objects stay on the page it stood on.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "corvel/epub_render.h"
#include "platform/device_context.h"
#include "render_fixture.h"

namespace Qorin {
namespace {

const char16_t* kDoc = u"OEBPS/text/title.xhtml";

struct DrawnRun {
  std::string text;
  int32_t left, top, right;
};

std::vector<DrawnRun> drawnRuns(EpubRender* render) {
  auto dc = lumeno::DeviceContext::createRecording();
  const RECT area{0, 0, 300, 240};
  EXPECT_TRUE(EpubRender_draw(render, kDoc, 0, dc.get(), &area, nullptr, nullptr));
  static const std::regex kRun(R"re(^\s*text (-?\d+),(-?\d+),(-?\d+),-?\d+ \S+ size \d+ "(.*)" format \d+$)re");
  std::vector<DrawnRun> runs;
  for (const std::string& line : dc->recorded()) {
    std::smatch match;
    if (std::regex_match(line, match, kRun))
      runs.push_back({match[4], std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3])});
  }
  return runs;
}

struct PositionCase {
  const char* name;
  const char* style;
  bool titleOnPage;
  int32_t bodyTop;
};

void PrintTo(const PositionCase& c, std::ostream* out) { *out << c.name; }

class PositionedHeading : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PositionedHeading, IsOnThePageOnlyWhereItsOffsetsPutIt) {
  const PositionCase& c = GetParam();
  RenderFixture fixture;
  ASSERT_TRUE(fixture.load(kDoc, xhtml(std::string("<h1 style=\"") + c.style + "\">Title</h1><p>Body</p>",
                                       "<style>body, h1, p { margin: 0 } h1 { font-size: 20px }</style>")));
  bool titleOnPage = false, bodyDrawn = false;
  for (const DrawnRun& run : drawnRuns(fixture.render)) {
    if (run.text != "Body") titleOnPage = titleOnPage || run.right > 0;
    if (run.text == "Body") {
      bodyDrawn = true;
      EXPECT_EQ(run.top, c.bodyTop);
    }
  }
  EXPECT_EQ(titleOnPage, c.titleOnPage);
  EXPECT_TRUE(bodyDrawn);
  ASSERT_EQ(EpubRender_getPageLength(fixture.render, kDoc), 1);
  EXPECT_EQ(EpubRender_getObjectCount(fixture.render, kDoc, 0), 9);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, PositionedHeading,
    ::testing::Values(
        PositionCase{"in_the_flow", "", true, 26},
        PositionCase{"hidden_left_of_the_page", "position: absolute; left: -999em", false, 2},
        PositionCase{"fixed_left_of_the_page", "position: fixed; left: -400px", false, 2},
        // Reflowable pages keep the other positioned blocks in the flow, as before.
        PositionCase{"partly_on_the_page", "position: absolute; left: -20px", true, 26},
        PositionCase{"relative", "position: relative; left: -999em", true, 26},
        PositionCase{"visually_hidden",
                     "position: absolute; width: 1px; height: 1px; overflow: hidden; "
                     "clip: rect(0 0 0 0); white-space: nowrap; margin: -1px; padding: 0; border: 0",
                     false, 2},
        PositionCase{"clipped_by_a_path", "position: absolute; clip-path: inset(50%)", false, 2},
        PositionCase{"clipped_to_a_point", "position: absolute; clip: rect(1px, 1px, 1px, 1px)", false, 2},
        PositionCase{"one_pixel_overflow_hidden", "position: fixed; width: 1px; height: 1px; overflow: hidden", false,
                     2},
        // Clipping that leaves something, or clip on a box in the flow
        // (where it does not apply), keeps the heading as before.
        PositionCase{"clip_in_the_flow", "clip: rect(0 0 0 0)", true, 26},
        PositionCase{"clipped_partly", "position: absolute; clip: rect(0 100px 20px 0)", true, 26},
        PositionCase{"wide_overflow_hidden", "position: absolute; width: 200px; overflow: hidden", true, 26}),
    [](const ::testing::TestParamInfo<PositionCase>& info) { return info.param.name; });

}  // namespace
}  // namespace Qorin
