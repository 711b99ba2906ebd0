// Golden display lists: each fixture under render_fixtures/ is laid out at
// 300 x 240 pixels with the fixed-advance renderers and every page drawn
// into a recording device context at area (10, 20); the primitives logged
// must equal the .draw file beside it.  Text runs are logged by the
// renderers as "text left,top,right,bottom #colour size n "run" format f"
// (or the advances of a justified run).
//
// To regenerate after an intended change, run
//   CORVEL_UPDATE_GOLDENS=1 build-test/tests/corvel_render_tests --gtest_filter='GoldenDrawing*'
// and read every changed .draw against the drawing rules before committing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/device_context.h"
#include "render_fixture.h"

namespace Qorin {
namespace {

const char16_t* kDoc = u"OEBPS/text/page.xhtml";
const RECT kArea{10, 20, 310, 260};

struct DrawingCase {
  const char* fixture;
  // Scraps, options and the like set before drawing.
  std::function<void(EpubRender*)> setUp;
  // Drawing after the pages (the selection box), into the same context.
  std::function<void(EpubRender*, HDC)> after;
};

void PrintTo(const DrawingCase& drawing, std::ostream* out) { *out << drawing.fixture; }

void recordScrapPart(void* dc, int32_t part, const RECT* rect, int32_t first, int32_t end) {
  char line[128];
  std::snprintf(line, sizeof line, "scrap part %d %d,%d,%d,%d range %d-%d", part, rect->left, rect->top, rect->right,
                rect->bottom, first, end);
  static_cast<lumeno::DeviceContext*>(dc)->record(line);
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class GoldenDrawing : public ::testing::TestWithParam<DrawingCase> {};

TEST_P(GoldenDrawing, MatchesReviewedDisplayList) {
  const DrawingCase& drawing = GetParam();
  std::filesystem::path folder = std::filesystem::path(CORVEL_RENDER_FIXTURES_DIR);
  std::string source = readFile(folder / (std::string(drawing.fixture) + ".xhtml"));
  ASSERT_FALSE(source.empty());

  RenderFixture fixture;
  fixture.imageSizes[u"OEBPS/images/a.png"] = SIZE{30, 20};
  fixture.imageSizes[u"OEBPS/images/b.png"] = SIZE{100, 50};
  ASSERT_TRUE(fixture.load(kDoc, source));
  if (drawing.setUp) drawing.setUp(fixture.render);
  auto dc = lumeno::DeviceContext::createRecording();
  const int32_t pages = EpubRender_getPageLength(fixture.render, kDoc);
  for (int32_t page = 0; page < pages; ++page) {
    dc->record("page " + std::to_string(page));
    ASSERT_TRUE(EpubRender_draw(fixture.render, kDoc, page, dc.get(), &kArea, recordScrapPart, dc.get()));
  }
  for (const auto& [path, rect] : fixture.drawnImages) {
    char line[160];
    std::snprintf(line, sizeof line, "host image %s %d,%d,%d,%d", std::string(path.begin(), path.end()).c_str(),
                  rect.left, rect.top, rect.right, rect.bottom);
    dc->record(line);
  }
  if (drawing.after) drawing.after(fixture.render, dc.get());
  std::string list;
  for (const std::string& line : dc->recorded()) list += line + "\n";

  std::filesystem::path golden = folder / (std::string(drawing.fixture) + ".draw");
  if (std::getenv("CORVEL_UPDATE_GOLDENS")) {
    std::ofstream(golden, std::ios::binary) << list;
    GTEST_SKIP() << "rewrote " << golden;
  }
  EXPECT_EQ(list, readFile(golden)) << "golden " << golden;
}

void highlights(EpubRender* render) {
  EpubRender_addScrap(render, kDoc, EPUB_SCRAP_FILL, 6, 15, 0x00FFFF, 0);
  EpubRender_addScrap(render, kDoc, EPUB_SCRAP_FILL, 30, 60, 0xFF8000, 128);
  EpubRender_addScrap(render, kDoc, EPUB_SCRAP_UNDERLINE, 62, 70, 0x0000FF, 99);
  EpubSearchContext options{0, 0, 0, 0x00FF00, 0};
  EpubRender_setSearchContext(render, &options);
  EpubRender_setSearchDrawItem(render, kDoc, 0, 5);
}

void selection(EpubRender* render, HDC dc) {
  dc->record("selection");
  EpubRender_drawSelectionBox(render, kDoc, dc, &kArea, 40, 50, 0x808080, 64);
}

void drawOnlyColour(EpubRender* render) { EpubRender_setDrawOnlyThisColor(render, 0x112233, 1); }

INSTANTIATE_TEST_SUITE_P(
    Fixtures, GoldenDrawing,
    ::testing::Values(DrawingCase{"borders", nullptr, nullptr}, DrawingCase{"sized_borders", nullptr, nullptr},
                      DrawingCase{"backgrounds", nullptr, nullptr}, DrawingCase{"list_markers", nullptr, nullptr},
                      DrawingCase{"decorations", nullptr, nullptr},
                      DrawingCase{"decorations_one_colour", drawOnlyColour, nullptr},
                      DrawingCase{"justified", nullptr, nullptr}, DrawingCase{"images", nullptr, nullptr},
                      DrawingCase{"highlights", highlights, selection}, DrawingCase{"icon_boxes", nullptr, nullptr},
                      DrawingCase{"centred_boxes", nullptr, nullptr}, DrawingCase{"kept_spaces", nullptr, nullptr},
                      DrawingCase{"boxes_in_a_row", nullptr, nullptr}),
    [](const ::testing::TestParamInfo<DrawingCase>& info) { return info.param.fixture; });

}  // namespace
}  // namespace Qorin
