// A few layouts with the installed fonts: the engine measures through
// libTavik and the page records stay sound whatever the metrics.
#include <gtest/gtest.h>

#include "corvel/glyph_source.h"
#include "layout_test_support.h"
#include "platform/text.h"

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

// Where neither the book nor the person names a face of its own, the text's
// language chooses it, as browsers do: Latin text is not set in the Korean
// default face's Latin letters, nor Chinese and Japanese punctuation in its
// Korean forms.  Korean text, untagged text, a face the person picked and a
// face the book names keep their face.
TEST(RealFonts, DefaultAndGenericFamiliesTakeTheFaceOfTheTextsLanguage) {
  TavikGlyphSource installed(nullptr);
  struct Case {
    const char* what;
    const char* body;
    const char* css;
    const char16_t* bookLanguage;
    const char16_t* userFamily;
    const char16_t* drawnWith;
  };
  const Case cases[] = {
      {"French by the book", "<p>« Déjà » – à</p>", "", u"fr", u"나눔명조", u"DejaVu Serif"},
      {"English by its element", "<p lang=\"en\">text</p>", "", u"", u"NanumMyeongjo", u"DejaVu Serif"},
      {"xml:lang over lang", "<div xml:lang=\"en-GB\" lang=\"ko\"><p>text</p></div>", "", u"ko", u"Nanum Myeongjo",
       u"DejaVu Serif"},
      {"English sans-serif", "<p>text</p>", "p { font-family: sans-serif }", u"en", u"나눔명조", u"DejaVu Sans"},
      {"English monospace", "<p>text</p>", "p { font-family: monospace }", u"en-US", u"나눔명조", u"DejaVu Sans Mono"},
      {"a book's face that is not installed", "<p>text</p>", "p { font-family: Georgia }", u"fr", u"나눔명조",
       u"DejaVu Serif"},
      {"simplified Chinese", "<p>中文，标点。</p>", "", u"zh-CN", u"나눔명조", u"Noto Serif CJK SC"},
      {"traditional Chinese", "<p>中文，標點。</p>", "", u"zh-Hant", u"나눔명조", u"Noto Serif CJK TC"},
      {"Japanese sans-serif", "<p lang=\"ja\">日本語、です。</p>", "p { font-family: sans-serif }", u"", u"나눔명조",
       u"Noto Sans CJK JP"},
      {"Korean keeps the default face", "<p>한국어 text</p>", "", u"ko", u"나눔명조", u"나눔명조"},
      {"Korean inside a French book", "<p lang=\"ko-KR\">한국어</p>", "", u"fr", u"나눔명조", u"나눔명조"},
      {"untagged text keeps the default face", "<p>text</p>", "", u"", u"나눔명조", u"나눔명조"},
      {"the face the person picked", "<p>text</p>", "", u"fr", u"NanumGothic", u"NanumGothic"},
      {"the face the book names", "<p>text</p>", "p { font-family: NanumGothic }", u"fr", u"나눔명조", u"NanumGothic"},
  };
  for (const Case& c : cases) {
    LayoutFixture fixture(600, 300);
    fixture.host.glyphs = &installed;
    fixture.host.userFontFamily = c.userFamily;
    fixture.host.bookLanguage = c.bookLanguage;
    LaidOutDocument laidOut = fixture.layOutBody(c.body, c.css);
    auto text = boxesOfKind(*laidOut.layout, kAnonymousBox);
    ASSERT_FALSE(text.empty()) << c.what;
    EXPECT_EQ(static_cast<CAnonymousBox*>(text[0])->font,
              TavikFactory_getTavik(installed.factory(), c.drawnWith, fixture.package.baseFontSize, 400, 0))
        << c.what;
  }
}

// A face the book names and the system has sets the text it covers, before
// the language's default: the default face named by the book included, in
// a book of any language.
TEST(RealFonts, AnInstalledFaceTheBookNamesSetsItsText) {
  TavikGlyphSource installed(nullptr);
  struct Case {
    const char* family;
    const char16_t* bookLanguage;
    const char16_t* drawnWith;
  };
  const Case cases[] = {
      {"NanumMyeongjo", u"en", u"NanumMyeongjo"},
      {"\"Nanum Myeongjo\", serif", u"fr", u"Nanum Myeongjo"},
      {"\"DejaVu Sans\"", u"ko", u"DejaVu Sans"},
      {"\"Nimbus Roman\", serif", u"ko", u"Nimbus Roman"},
      {"\"DejaVu Sans\"", u"en", u"DejaVu Sans"},
      {"\"DejaVu Serif\"", u"ko", u"DejaVu Serif"},
      {"\"Nimbus Roman\"", u"en", u"Nimbus Roman"},
      {"\"Noto Serif CJK KR\", serif", u"en", u"Noto Serif CJK KR"},
  };
  for (const Case& c : cases) {
    LayoutFixture fixture(600, 300);
    fixture.host.glyphs = &installed;
    fixture.host.userFontFamily = u"\ub098\ub214\uba85\uc870";
    fixture.host.bookLanguage = c.bookLanguage;
    LaidOutDocument laidOut = fixture.layOutBody("<p>text</p>", std::string("p { font-family: ") + c.family + " }");
    auto text = boxesOfKind(*laidOut.layout, kAnonymousBox);
    ASSERT_FALSE(text.empty()) << c.family;
    EXPECT_EQ(static_cast<CAnonymousBox*>(text[0])->font,
              TavikFactory_getTavik(installed.factory(), c.drawnWith, fixture.package.baseFontSize, 400, 0))
        << c.family << " in " << lumeno::utf16ToUtf8(c.bookLanguage);
  }
}

}  // namespace
}  // namespace Qorin
