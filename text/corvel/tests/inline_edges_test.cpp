// The borders of an inline element stand around its text: its left border
// and padding come before the text's first letter, never left of the line
// (where, at a line's start, they fell outside the page).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "corvel/epub_render.h"
#include "platform/device_context.h"
#include "render_fixture.h"

namespace Qorin {
namespace {

const char16_t* kDoc = u"OEBPS/text/inline.xhtml";

struct Drawn {
  std::vector<int32_t> verticalBorders;  // x of each vertical line
  int32_t textLeft = -1;                 // left of the run "word"
};

Drawn drawnPage(const std::string& body) {
  RenderFixture fixture;
  EXPECT_TRUE(fixture.load(kDoc, xhtml(body, "<style>body, p { margin: 0 }</style>")));
  auto dc = lumeno::DeviceContext::createRecording();
  const RECT area{0, 0, 300, 240};
  EXPECT_TRUE(EpubRender_draw(fixture.render, kDoc, 0, dc.get(), &area, nullptr, nullptr));
  static const std::regex kLine(R"re(^\s*line (-?\d+),(-?\d+)-(-?\d+),(-?\d+)\b.*$)re");
  static const std::regex kText(R"re(^\s*text (-?\d+),-?\d+,-?\d+,-?\d+ \S+ size \d+ "word" .*$)re");
  Drawn drawn;
  for (const std::string& entry : dc->recorded()) {
    std::smatch m;
    if (std::regex_match(entry, m, kLine) && m[1] == m[3]) drawn.verticalBorders.push_back(std::stoi(m[1]));
    if (std::regex_match(entry, m, kText)) drawn.textLeft = std::stoi(m[1]);
  }
  return drawn;
}

struct EdgeCase {
  const char* name;
  const char* body;
  std::vector<int32_t> verticalBorders;
  int32_t textLeft;
};

void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

class InlineEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(InlineEdges, StandAroundTheText) {
  const Drawn drawn = drawnPage(GetParam().body);
  EXPECT_EQ(drawn.verticalBorders, GetParam().verticalBorders);
  EXPECT_EQ(drawn.textLeft, GetParam().textLeft);
}

// "word" is 40 px wide in the fixture's 20 px font.
INSTANTIATE_TEST_SUITE_P(
    Edges, InlineEdges,
    ::testing::Values(
        EdgeCase{"padded_span_at_the_line_start",
                 R"(<p><span style="border: 1px solid black; padding: 0 10px">word</span></p>)", {61, 0}, 11},
        EdgeCase{"padded_span_after_text",
                 R"(<p>a <span style="border: 1px solid black; padding: 0 10px">word</span></p>)", {76, 15}, 26},
        // An inline element holding blocks: its edges begin at the page's
        // left, not before it.
        EdgeCase{"padded_inline_around_blocks",
                 R"(<span style="border: 1px solid black; padding-left: 20px"><p>word</p></span>)", {0}, 0}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace Qorin
