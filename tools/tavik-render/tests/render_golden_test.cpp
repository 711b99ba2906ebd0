// tavik-render's drawings against golden PNGs made by the tool itself from
// the fonts the project installs (fonts-nanum, fonts-dejavu-core):
//
//   tavik-render --size 20 --text "Hello, 세상! 글자 0123" installed_hangul_latin.png
//   tavik-render --font-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf --size 20
//       --text "Tavik 한글 bytes" font_bytes_fallback.png
//   tavik-render --family "'바탕', serif" --size 16 --width 150 --align center
//       --text "바탕은 나눔명조로, 줄은 단어마다." wrapped_centred.png
//
// (or run the test with LUMENO_UPDATE_GOLDENS set).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "testing/golden_image.h"
#include "render_text.h"

namespace lumeno::tools {
namespace {

std::string dejaVuSans() {
  std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(TavikRenderGoldenTest, DrawingsMatchTheGoldenImages) {
  struct Case {
    const char* golden;
    RenderRequest request;
  };
  RenderRequest installed;
  installed.size = 20;
  installed.text = u"Hello, 세상! 글자 0123";
  RenderRequest bytes;
  bytes.family = u"FontFile";
  bytes.fontBytes = dejaVuSans();
  bytes.size = 20;
  bytes.text = u"Tavik 한글 bytes";
  ASSERT_FALSE(bytes.fontBytes.empty());
  RenderRequest wrapped;
  wrapped.family = u"'바탕', serif";
  wrapped.size = 16;
  wrapped.width = 150;
  wrapped.format = 1;
  wrapped.text = u"바탕은 나눔명조로, 줄은 단어마다.";
  const Case cases[] = {
      {"installed_hangul_latin.png", installed}, {"font_bytes_fallback.png", bytes}, {"wrapped_centred.png", wrapped}};

  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    const auto drawn = renderText(c.request);
    ASSERT_NE(drawn, nullptr);
    testing::expectMatchesGolden(*drawn, std::filesystem::path(LUMENO_GOLDEN_DIR) / c.golden);
  }
}

TEST(TavikRenderGoldenTest, DrawsInkOnlyInsideTheMargin) {
  RenderRequest request;
  request.text = u"글자";
  const auto drawn = renderText(request);
  ASSERT_NE(drawn, nullptr);
  int64_t ink = 0;
  for (int y = 0; y < drawn->height(); ++y) {
    for (int x = 0; x < drawn->width(); ++x) {
      const bool inside = x >= 8 && y >= 8 && x < drawn->width() - 8 && y < drawn->height() - 8;
      if (drawn->pixel(x, y) != 0xFFFFFFFF) {
        EXPECT_TRUE(inside) << x << "," << y;
        ++ink;
      }
    }
  }
  EXPECT_GT(ink, 50);
}

}  // namespace
}  // namespace lumeno::tools
