// The two renderers: metrics, synthetic bold and italic, alignment,
// advances, drawing with advances, the per-character fallback, surrogate
// pairs, the glyph-image cache and the recorded text runs.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "glyph_renderer.h"
#include "itavik.h"
#include "platform/text.h"
#include "tavik_test_support.h"

namespace Qorin {
namespace {

using testing::Canvas;
using testing::FactoryHolder;
using testing::fontBytes;

// One factory with the DejaVu fonts registered as bytes, and a way to ask
// for either kind of renderer.
class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fonts.registerFont(u"SansBytes", fontBytes("DejaVuSans.ttf"));
    fonts.registerFont(u"SerifBytes", fontBytes("DejaVuSerif.ttf"));
  }
  ITavik* get(const char16_t* family, int32_t size, int32_t weight = 400, int32_t italic = 0) {
    ITavik* tavik = TavikFactory_getTavik(fonts.factory, family, size, weight, italic);
    EXPECT_NE(tavik, nullptr);
    return tavik;
  }
  // Ink of a text drawn at (4, 4) on a fresh canvas.
  static Canvas drawn(ITavik* tavik, std::u16string_view text, uint32_t format = DT_LEFT, int width = 300) {
    Canvas canvas(width, 60);
    RECT rect{4, 4, width - 4, 56};
    Tavik_draw(tavik, text.data(), int32_t(text.size()), canvas.dc(), &rect, format);
    return canvas;
  }
  FactoryHolder fonts;
};

TEST_F(RendererTest, MetricsFollowTheSizeMeaning) {
  for (const char16_t* family : {u"NanumGothic", u"SansBytes"}) {
    ITavik* tavik = get(family, 20);
    const TavikMetrics* metrics = Tavik_getMetrics(tavik);
    ASSERT_NE(metrics, nullptr);
    EXPECT_GT(metrics->ascent, 10) << tavik->kind;
    EXPECT_GT(metrics->descent, 0);
    EXPECT_GT(metrics->xHeight, 5);
    EXPECT_LT(metrics->xHeight, metrics->ascent);
    EXPECT_GT(metrics->emSquare, 0);
    EXPECT_GT(Tavik_getWhiteSpaceWidth(tavik), 0);
    EXPECT_EQ(Tavik_getWhiteSpaceSize(tavik)->cx, Tavik_getWhiteSpaceWidth(tavik));
  }
  // Installed fonts: a negative size asks for the cell height (ascent plus
  // descent), a positive one for the em height, whose cell is taller.
  const TavikMetrics* cell = Tavik_getMetrics(get(u"NanumGothic", -20));
  EXPECT_EQ(cell->ascent + cell->descent, 20);
  const TavikMetrics* em = Tavik_getMetrics(get(u"NanumGothic", 20));
  EXPECT_GT(em->ascent + em->descent, 20);
  // Font bytes report the pixel size as the run height.
  SIZE size{};
  ASSERT_TRUE(Tavik_getSize(get(u"SansBytes", 20), u"Ag", 2, &size));
  EXPECT_EQ(size.cy, 20);
  ASSERT_TRUE(Tavik_getSize(get(u"NanumGothic", 20), u"Ag", 2, &size));
  EXPECT_EQ(size.cy, em->ascent + em->descent);
}

TEST_F(RendererTest, BoldInksMoreOnlyForItsWeights) {
  const std::u16string_view text = u"Bold ink";
  const int64_t regular = drawn(get(u"SansBytes", 24, 400), text).ink();
  // Font bytes embolden every weight from 600 up, and nothing lighter.
  for (int32_t weight : {600, 700, 800, 900})
    EXPECT_GT(drawn(get(u"SansBytes", 24, weight), text).ink(), regular * 11 / 10) << weight;
  EXPECT_EQ(drawn(get(u"SansBytes", 24, 500), text).ink(), regular);
  // Installed fonts take the family's bold face.
  const int64_t gothic = drawn(get(u"NanumGothic", 24, 400), u"굵은 글자").ink();
  EXPECT_GT(drawn(get(u"NanumGothic", 24, 700), u"굵은 글자").ink(), gothic * 11 / 10);
}

TEST_F(RendererTest, ItalicOneSlantsAndTwoDoesNot) {
  const auto extent = [&](int32_t italic) {
    const auto [first, last] = drawn(get(u"SansBytes", 40, 400, italic), u"l").inkColumns();
    return last - first;
  };
  EXPECT_GT(extent(1), extent(0) + 5);
  EXPECT_EQ(extent(2), extent(0));

  // Installed fonts take the italic face, or slant a family that has none.
  for (const char16_t* family : {u"DejaVu Sans", u"NanumGothic"}) {
    const auto upright = drawn(get(family, 40, 400, 0), u"l").inkColumns();
    const auto slanted = drawn(get(family, 40, 400, 1), u"l").inkColumns();
    EXPECT_GT(slanted.second - slanted.first, upright.second - upright.first + 3) << lumeno::utf16ToUtf8(family);
  }
}

TEST_F(RendererTest, AlignsInTheRectangle) {
  auto dc = lumeno::DeviceContext::createRecording();
  dc->setBkMode(TRANSPARENT);
  struct Case {
    uint32_t format;
    int32_t extra;  // rectangle width beyond the run
    int32_t startsAt;
  };
  const Case cases[] = {
      {DT_LEFT, 40, 10}, {DT_CENTER, 40, 30}, {DT_RIGHT, 40, 50}, {DT_CENTER, -10, 10}, {DT_RIGHT, -10, 10}};
  for (const char16_t* family : {u"NanumGothic", u"SansBytes"}) {
    ITavik* tavik = get(family, 16);
    SIZE run{};
    Tavik_getSize(tavik, u"abc", 3, &run);
    for (const auto& c : cases) {
      dc->clearRecorded();
      RECT rect{10, 5, 10 + run.cx + c.extra, 30};
      Tavik_draw(tavik, u"abc", 3, dc.get(), &rect, c.format);
      ASSERT_EQ(dc->recorded().size(), 1u);
      EXPECT_EQ(dc->recorded()[0].rfind("text " + std::to_string(c.startsAt) + ",5 \"abc\"", 0), 0u)
          << dc->recorded()[0] << " format " << c.format;
    }
  }
}

TEST_F(RendererTest, AdvancesStopAtTheCapacityAndAddUpToTheSize) {
  for (const char16_t* family : {u"NanumGothic", u"SansBytes"}) {
    ITavik* tavik = get(family, 18);
    const std::u16string text = u"Ab 가나";
    int32_t advances[5] = {-1, -1, -1, -1, -1};
    EXPECT_EQ(Tavik_getAdvance(tavik, text.data(), 5, advances, 2), 2);
    EXPECT_GT(advances[0], 0);
    EXPECT_GT(advances[1], 0);
    EXPECT_EQ(advances[2], -1);
    EXPECT_EQ(Tavik_getAdvance(tavik, text.data(), 5, advances, 5), 5);
    SIZE size{};
    ASSERT_TRUE(Tavik_getSize(tavik, text.data(), 5, &size));
    EXPECT_EQ(std::accumulate(advances, advances + 5, 0), size.cx);
  }
}

// Advances are kept per character once measured; a renderer sized again
// measures at its new size, not from what it kept.
TEST_F(RendererTest, MeasuresAtANewSizeOnceResized) {
  for (const char16_t* family : {u"NanumGothic", u"SansBytes"}) {
    std::unique_ptr<ITavik> tavik = get(family, 16)->copy();
    tavik->setFont(16, 400, 0);
    const std::u16string text = u"Ab 가나";
    SIZE small{}, large{};
    ASSERT_TRUE(Tavik_getSize(tavik.get(), text.data(), int32_t(text.size()), &small));
    tavik->setFont(48, 400, 0);
    ASSERT_TRUE(Tavik_getSize(tavik.get(), text.data(), int32_t(text.size()), &large));
    EXPECT_GT(large.cx, small.cx * 5 / 2) << tavik->kind;
  }
}

TEST_F(RendererTest, DrawingWithItsOwnAdvancesMatchesPlainDrawing) {
  for (const char16_t* family : {u"NanumGothic", u"SerifBytes"}) {
    ITavik* tavik = get(family, 22);
    const std::u16string text = u"Tavik 글자 fig";
    std::vector<int32_t> advances(text.size());
    Tavik_getAdvance(tavik, text.data(), int32_t(text.size()), advances.data(), int32_t(advances.size()));
    Canvas plain = drawn(tavik, text);
    Canvas spaced(300, 60);
    const RECT start{4, 4, 296, 56};
    EXPECT_EQ(Tavik_drawWithAdvance(tavik, text.data(), int32_t(text.size()), spaced.dc(), &start, advances.data()),
              int32_t(text.size()));
    EXPECT_GT(plain.ink(), 0);
    EXPECT_TRUE(std::equal(plain.surface->bits(), plain.surface->bits() + 300 * 60, spaced.surface->bits()));
  }
}

TEST_F(RendererTest, HangulInALatinOnlyFontComesFromTheFallback) {
  ITavik* bytes = get(u"SansBytes", 20);
  ASSERT_EQ(bytes->kind, ITavik::kFontBytes);
  EXPECT_FALSE(bytes->hasGlyph(u'한'));
  EXPECT_TRUE(bytes->hasGlyph(u'A'));
  SIZE fromBytes{}, fromGothic{};
  Tavik_getSize(bytes, u"한글", 2, &fromBytes);
  Tavik_getSize(get(u"NanumGothic", 20), u"한글", 2, &fromGothic);
  EXPECT_EQ(fromBytes.cx, fromGothic.cx);
  EXPECT_GT(drawn(bytes, u"한글").ink(), 1000);

  // Installed Latin faces fall back the same way.
  ITavik* installed = get(u"DejaVu Sans", 20);
  EXPECT_GT(drawn(installed, u"한글").ink(), 1000);
}

TEST_F(RendererTest, ThinStrokesOfSmallSymbolsAreDrawn) {
  // Symbols whose thin strokes the face's own hinting draws at zero height
  // at these sizes: the shaft of the arrow, every bar of the "≡".
  struct Case {
    const char16_t* family;
    int32_t size;
    std::u16string_view symbol;
  };
  const Case cases[] = {
      {u"NanumGothic", 16, u"→"},
      {u"NanumGothic", 12, u"→"},
      {u"NanumGothic", 9, u"≡"},
      {u"Microsoft Sans Serif", 16, u"→"},  // what a family the system lacks draws with
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(lumeno::utf16ToUtf8(c.family) + " " + std::to_string(c.size) + " " + lumeno::utf16ToUtf8(c.symbol));
    ITavik* tavik = get(c.family, c.size);
    SIZE advance{};
    ASSERT_TRUE(Tavik_getSize(tavik, c.symbol.data(), int32_t(c.symbol.size()), &advance));
    EXPECT_GE(drawn(tavik, c.symbol).inkColumnCount() * 4, advance.cx * 3) << "advance " << advance.cx;
  }
}

// The pixels inside the ink's bounding box, row by row after its size: one
// glyph of one face at one size gives the same picture wherever it stands.
std::vector<uint32_t> inkPicture(const Canvas& canvas) {
  const lumeno::Bitmap& surface = *canvas.surface;
  int left = surface.width(), top = surface.height(), right = -1, bottom = -1;
  for (int y = 0; y < surface.height(); ++y)
    for (int x = 0; x < surface.width(); ++x)
      if (surface.pixel(x, y) != 0xFFFFFFFF) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  std::vector<uint32_t> picture{uint32_t(right - left), uint32_t(bottom - top)};
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) picture.push_back(surface.pixel(x, y));
  return picture;
}

TEST_F(RendererTest, MissingLettersComeFromAFaceOfTheSameStyle) {
  struct Case {
    const char16_t* face;     // lacks the letter
    std::u16string_view letter;
    const char16_t* sameStyle;   // draws it in the face's style
    const char16_t* otherStyle;  // first in fontconfig's order, of another style
  };
  const Case cases[] = {
      {u"바탕", u"é", u"DejaVu Serif", u"NanumGothic"},
      {u"NanumMyeongjo", u"々", u"Noto Serif CJK JP", u"Noto Sans CJK JP"},
      {u"NanumMyeongjo", u"丂", u"Noto Serif CJK JP", u"Noto Sans CJK JP"},
      {u"NanumGothic", u"々", u"Noto Sans CJK JP", u"Noto Serif CJK JP"},
      {u"DejaVu Serif", u"한", u"NanumMyeongjo", u"NanumGothic"},
      {u"DejaVu Sans Mono", u"한", u"NanumGothicCoding", u"NanumGothic"},
  };
  for (const Case& c : cases) {
    const std::string name = lumeno::utf16ToUtf8(c.face) + " " + lumeno::utf16ToUtf8(c.letter);
    ITavik* face = get(c.face, 24);
    ASSERT_FALSE(static_cast<GlyphRenderer*>(face)->faceHas(c.letter[0])) << name;
    const auto picture = inkPicture(drawn(face, c.letter));
    EXPECT_EQ(picture, inkPicture(drawn(get(c.sameStyle, 24), c.letter))) << name;
    EXPECT_NE(picture, inkPicture(drawn(get(c.otherStyle, 24), c.letter))) << name;
  }
}

TEST_F(RendererTest, SurrogatePairsAreOneGlyphOnTheirFirstUnit) {
  for (const char16_t* family : {u"NanumGothic", u"SansBytes"}) {
    ITavik* tavik = get(family, 20);
    const std::u16string text = u"a\U0001D400b";
    int32_t advances[4] = {};
    ASSERT_EQ(Tavik_getAdvance(tavik, text.data(), 4, advances, 4), 4);
    EXPECT_GT(advances[1], 0);
    EXPECT_EQ(advances[2], 0);
    SIZE size{};
    Tavik_getSize(tavik, text.data(), 4, &size);
    EXPECT_EQ(size.cx, advances[0] + advances[1] + advances[3]);
    // Fitting never splits the pair.
    SIZE used{};
    EXPECT_EQ(Tavik_getLineSize(tavik, text.data(), 4, advances[0] + 1, &used, true), 1);
    EXPECT_EQ(Tavik_getLineSize(tavik, text.data(), 4, advances[0] + advances[1], &used, true), 3);
  }
}

TEST_F(RendererTest, GlyphImagesAreMadeAgainOnlyWhenTheColourChanges) {
  auto* tavik = static_cast<GlyphRenderer*>(get(u"SansBytes", 20));
  Canvas canvas(60, 40);
  const POINT at{5, 5};
  const auto draw = [&](COLORREF color) {
    canvas.dc()->setTextColor(color);
    EXPECT_TRUE(tavik->drawChar(u'R', canvas.dc(), &at));
  };
  const int64_t before = tavik->imagesRendered();
  draw(RGB(255, 0, 0));
  draw(RGB(255, 0, 0));
  draw(RGB(0, 0, 255));
  EXPECT_EQ(tavik->imagesRendered() - before, 2);
  EXPECT_EQ(canvas.surface->pixel(0, 0), 0xFFFFFFFFu);

  // A space draws nothing.
  Canvas blank(40, 40);
  EXPECT_TRUE(tavik->drawChar(u' ', blank.dc(), &at));
  EXPECT_EQ(blank.ink(), 0);
}

TEST_F(RendererTest, FittingUsesTheRendererWidths) {
  for (const char16_t* family : {u"NanumGothic", u"SansBytes"}) {
    ITavik* tavik = get(family, 16);
    const std::u16string text = u"ab cd";
    SIZE first{}, whole{}, used{};
    Tavik_getSize(tavik, u"ab ", 3, &first);
    Tavik_getSize(tavik, text.data(), 5, &whole);
    EXPECT_EQ(Tavik_getLineSize(tavik, text.data(), 5, whole.cx - 1, &used, false), 3);
    EXPECT_EQ(used.cx, first.cx);
    EXPECT_EQ(Tavik_getLineSize(tavik, text.data(), 5, whole.cx, &used, true), 5);
    EXPECT_EQ(Tavik_getLineSize(tavik, text.data(), 5, whole.cx, &used, false), 3);
    EXPECT_EQ(Tavik_getLineSize(tavik, text.data(), 0, 100, &used, false), 0);
    EXPECT_EQ(used.cx, 0);
  }
}

TEST_F(RendererTest, RecordingDcLogsTextRunsWithoutGlyphBlits) {
  auto dc = lumeno::DeviceContext::createRecording();
  dc->setTextColor(RGB(0x12, 0x34, 0x56));
  dc->setBkMode(TRANSPARENT);
  dc->clearRecorded();
  ITavik* tavik = get(u"NanumGothic", 16);
  RECT rect{3, 4, 200, 30};
  Tavik_draw(tavik, u"글 a", 3, dc.get(), &rect, DT_LEFT);
  const int32_t advances[] = {10, 11, 12};
  Tavik_drawWithAdvance(tavik, u"글 a", 3, dc.get(), &rect, advances);
  const std::vector<std::string> expected = {
      "text 3,4 \"글 a\" NanumGothic/16/400/0 #123456",
      "text 3,4 \"글 a\" NanumGothic/16/400/0 #123456 advances 10,11,12",
  };
  EXPECT_EQ(dc->recorded(), expected);
}

}  // namespace
}  // namespace Qorin
