// A few layouts with the installed fonts: the engine measures through
// libTavik and the page records stay sound whatever the metrics.
#include <gtest/gtest.h>

#include "corvel/glyph_source.h"
#include "layout_test_support.h"

namespace Qorin {
namespace {

TEST(RealFonts, MixedDocumentLaysOutSoundly) {
  TavikGlyphSource installed(nullptr);
  for (int width : {200, 600}) {
    LayoutFixture fixture(width, 300);
    fixture.host.glyphs = &installed;
    std::string body;
    for (int i = 0; i < 15; ++i)
      body += "<p>Paragraph " + std::to_string(i) +
              " with <b>bold</b>, <i>italic</i> and 한글 text that wraps over the line end.</p>";
    body += "<pre>pre  text\nsecond line</pre><ul><li>item</li></ul>";
    LaidOutDocument laidOut = fixture.layOutBody(body);
    EXPECT_GT(laidOut.layout->pageCount(), width == 200 ? 2 : 1);
    EXPECT_EQ(layoutProblems(*laidOut.document, *laidOut.layout, fixture.package.dictionary()),
              std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace Qorin
