// corvel-render's pages against golden PNGs made by the tool itself with the
// fonts the project installs (fonts-nanum, fonts-dejavu-core):
//
//   corvel-render pages/styled.xhtml --width 400 --height 420 --out styled_page0.png
//   corvel-render pages/justified.xhtml --width 300 --height 330 --page 1 --out justified_page1.png
//
// A small tolerance absorbs rasteriser differences between FreeType builds;
// a wrong font, position, border, marker, picture or line break exceeds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/image_codec.h"
#include "render_page.h"

namespace lumeno::tools {
namespace {

struct Difference {
  int64_t differingPixels = 0;
  double meanChannelDifference = 0;
};

Difference compare(const Bitmap& a, const Bitmap& b) {
  Difference difference;
  int64_t total = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      int largest = 0;
      for (int shift : {0, 8, 16}) {
        const int channel = std::abs(int((a.pixel(x, y) >> shift) & 0xFF) - int((b.pixel(x, y) >> shift) & 0xFF));
        largest = std::max(largest, channel);
        total += channel;
      }
      if (largest > 48) ++difference.differingPixels;
    }
  }
  difference.meanChannelDifference = double(total) / (3.0 * a.width() * a.height());
  return difference;
}

TEST(CorvelRenderGolden, PagesMatchTheGoldenImages) {
  struct Case {
    const char* golden;
    const char* page;
    int width, height, number;
  } cases[] = {{"styled_page0.png", "styled.xhtml", 400, 420, 0},
               {"justified_page1.png", "justified.xhtml", 300, 330, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    PageRequest request;
    request.file = std::filesystem::path(CORVEL_PAGES_DIR) / c.page;
    request.width = c.width;
    request.height = c.height;
    request.page = c.number;
    RenderedPage drawn = renderPage(request);
    ASSERT_NE(drawn.bitmap, nullptr) << drawn.error;
    const std::filesystem::path golden = std::filesystem::path(LUMENO_GOLDEN_DIR) / c.golden;
    if (std::getenv("CORVEL_UPDATE_GOLDENS")) {
      ASSERT_TRUE(writePng(*drawn.bitmap, golden));
      continue;
    }
    const auto expected = decodeImageFile(golden);
    ASSERT_NE(expected, nullptr);
    ASSERT_EQ(drawn.bitmap->width(), expected->width());
    ASSERT_EQ(drawn.bitmap->height(), expected->height());
    const Difference difference = compare(*drawn.bitmap, *expected);
    EXPECT_LE(difference.differingPixels, int64_t(expected->width()) * expected->height() / 200);
    EXPECT_LT(difference.meanChannelDifference, 3.0);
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
