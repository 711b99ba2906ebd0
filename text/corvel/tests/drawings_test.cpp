// SVG drawings written in a page, sized by the style sheet: the box takes
// the CSS width and height (over the drawing's own attributes, percentages
// of the containing block), the picture keeps its shape inside the box as
// its preserveAspectRatio asks, and the box stays on its page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvel/epub_render.h"
#include "platform/device_context.h"
#include "render_fixture.h"

namespace Qorin {
namespace {

const char16_t* kDoc = u"OEBPS/page.xhtml";

struct DrawingCase {
  const char* name;
  const char* css;
  const char* body;
  std::vector<int32_t> drawn;  // left, top, right, bottom of the picture
};

void PrintTo(const DrawingCase& drawing, std::ostream* out) { *out << drawing.name; }

class Drawings : public ::testing::TestWithParam<DrawingCase> {};

// Every drawing reports a 100 x 100 picture; the page is 300 x 240, and a
// picture on a page of its own leaves room below it for its line's descent
// and half-leading (7 px), so it is at most 233 px high.
TEST_P(Drawings, AreSizedByTheStyleSheetAndKeepTheirShape) {
  const DrawingCase& c = GetParam();
  RenderFixture fixture;
  fixture.imageSizes[u"data:image/svg+xml"] = SIZE{100, 100};
  ASSERT_TRUE(fixture.load(kDoc, xhtml(c.body, std::string("<style>body { margin: 0 } ") + c.css + "</style>")));
  EXPECT_EQ(EpubRender_getPageLength(fixture.render, kDoc), 1);
  auto dc = lumeno::DeviceContext::createRecording();
  ASSERT_TRUE(EpubRender_draw(fixture.render, kDoc, 0, dc.get(), &fixture.page, nullptr, nullptr));
  ASSERT_EQ(fixture.drawnImages.size(), 1u);
  const RECT drawn = fixture.drawnImages[0].second;
  EXPECT_EQ((std::vector<int32_t>{drawn.left, drawn.top, drawn.right, drawn.bottom}), c.drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Drawings,
    ::testing::Values(DrawingCase{"rule_over_attributes",
                                  "svg { width: 200px; height: 100px }",
                                  "<div><svg width=\"100\" height=\"100\" viewBox=\"0 0 100 100\"><rect/></svg></div>",
                                  {50, 0, 150, 100}},
                      DrawingCase{"percent_of_parent",
                                  "",
                                  "<div style=\"height: 200px\"><svg style=\"width: 100%; height: 100%\" width=\"100\" "
                                  "height=\"100\"><rect/></svg></div>",
                                  {50, 0, 250, 200}},
                      DrawingCase{"aligned_at_the_start",
                                  ".page { width: 200px; height: 100px }",
                                  "<div><svg class=\"page\" preserveAspectRatio=\"xMinYMax meet\"><rect/></svg></div>",
                                  {0, 0, 100, 100}},
                      DrawingCase{"stretched",
                                  ".page { width: 200px; height: 100px }",
                                  "<div><svg class=\"page\" preserveAspectRatio=\"none\"><rect/></svg></div>",
                                  {0, 0, 200, 100}},
                      DrawingCase{"block_of_the_whole_page",
                                  "svg { display: block; width: 100%; height: 100% }",
                                  "<svg viewBox=\"0 0 100 100\"><rect/></svg>",
                                  {29, 0, 262, 233}}),
    [](const ::testing::TestParamInfo<DrawingCase>& info) { return info.param.name; });

}  // namespace
}  // namespace Qorin
