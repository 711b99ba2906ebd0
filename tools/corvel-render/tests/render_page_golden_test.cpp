// corvel-render's pages against golden PNGs made by the tool itself with the
// fonts the project installs (fonts-nanum, fonts-dejavu-core):
//
//   corvel-render pages/styled.xhtml --width 400 --height 420 --out styled_page0.png
//   corvel-render pages/justified.xhtml --width 300 --height 330 --page 1 --out justified_page1.png
//   corvel-render pages/break_all.xhtml --width 320 --height 220 --out break_all_page0.png
//   corvel-render pages/align_last.xhtml --width 320 --height 400 --out align_last_page0.png
//   corvel-render pages/quotation_hidden.xhtml --width 320 --height 160 --out quotation_hidden_page0.png
//
// (or run the test with LUMENO_UPDATE_GOLDENS set).
#include <gtest/gtest.h>

#include "render_page.h"
#include "testing/golden_image.h"

namespace lumeno::tools {
namespace {

TEST(CorvelRenderGolden, PagesMatchTheGoldenImages) {
  struct Case {
    const char* golden;
    const char* page;
    int width, height, number;
  } cases[] = {{"styled_page0.png", "styled.xhtml", 400, 420, 0},
               {"justified_page1.png", "justified.xhtml", 300, 330, 1},
               // Text properties books take from EPUB 3 (the W3C reading-system tests):
               // word-break: break-all, prefixed or not; text-align-last, and
               // start and end after dir and direction; <q> quotation marks
               // (nested ones single), the hidden attribute and full-width text.
               {"break_all_page0.png", "break_all.xhtml", 320, 220, 0},
               {"align_last_page0.png", "align_last.xhtml", 320, 400, 0},
               {"quotation_hidden_page0.png", "quotation_hidden.xhtml", 320, 160, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    PageRequest request;
    request.file = std::filesystem::path(CORVEL_PAGES_DIR) / c.page;
    request.width = c.width;
    request.height = c.height;
    request.page = c.number;
    RenderedPage drawn = renderPage(request);
    ASSERT_NE(drawn.bitmap, nullptr) << drawn.error;
    testing::expectMatchesGolden(*drawn.bitmap, std::filesystem::path(LUMENO_GOLDEN_DIR) / c.golden);
  }
}

TEST(CorvelRenderGolden, MissingFilesAndPagesAreReported) {
  PageRequest request;
  request.file = std::filesystem::path(CORVEL_PAGES_DIR) / "missing.xhtml";
  EXPECT_EQ(renderPage(request).bitmap, nullptr);
  request.file = std::filesystem::path(CORVEL_PAGES_DIR) / "styled.xhtml";
  request.page = 99;
  RenderedPage page = renderPage(request);
  EXPECT_EQ(page.bitmap, nullptr);
  EXPECT_EQ(page.pageCount, 1);
}

}  // namespace
}  // namespace lumeno::tools
