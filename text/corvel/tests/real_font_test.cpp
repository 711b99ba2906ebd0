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

// A list goes on past families that are not installed to the first one that
// is, its generic family included, instead of drawing the first name with
// the stand-in face.
TEST(RealFonts, FamilyListsSkipFamiliesThatAreNotInstalled) {
  TavikGlyphSource installed(nullptr);
  struct Case {
    const char* family;
    const char16_t* drawnWith;
  };
  const Case cases[] = {
      {"\"Noto Serif Missing\", \"DejaVu Serif\", serif", u"DejaVu Serif"},
      {"'No Such Mono', monospace", u"monospace"},
      {"NoSuchFace, 바탕, serif", u"바탕"},
      {"NoSuchFace, NoOtherFace", u"NanumGothic"},  // the user's family
  };
  for (const Case& c : cases) {
    LayoutFixture fixture(600, 300);
    fixture.host.glyphs = &installed;
    fixture.host.userFontFamily = u"NanumGothic";
    LaidOutDocument laidOut = fixture.layOutBody("<p>text</p>", std::string("p { font-family: ") + c.family + " }");
    auto text = boxesOfKind(*laidOut.layout, kAnonymousBox);
    ASSERT_EQ(text.size(), 1u) << c.family;
    EXPECT_EQ(static_cast<CAnonymousBox*>(text[0])->font,
              TavikFactory_getTavik(installed.factory(), c.drawnWith, fixture.package.baseFontSize, 400, 0))
        << c.family;
  }
}

}  // namespace
}  // namespace Qorin
