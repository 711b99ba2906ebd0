// The device context's primitives against tables of pixel checks, and the
// recording DC's display list.
#include "platform/device_context.h"

#include <gtest/gtest.h>

#include <functional>

namespace lumeno {
namespace {

// A COLORREF keeps red in its lowest byte, while the bitmap's pixels are ARGB with blue lowest, so
// these go through pixelOf before they are compared with a pixel.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr uint32_t kWhite = 0xFFFFFFFF;

struct PixelCheck {
  int x, y;
  uint32_t argb;
};

struct PrimitiveCase {
  const char* name;
  std::function<void(DeviceContext&)> draw;
  std::vector<PixelCheck> checks;
};

class DeviceContextTest : public ::testing::Test {
 protected:
  // Besides running before each test, this is called again by the table tests for every case, so
  // that each case draws on a fresh white surface. The old bitmap is destroyed by the assignment,
  // so nothing may draw until selectBitmap has run. The device context is not rebuilt: whatever
  // selectBitmap leaves alone carries over from case to case.
  void SetUp() override {
    target = Bitmap::create(20, 20);
    target->fill(kWhite);
    dc.selectBitmap(target.get());
  }
  // Declared before dc so that dc is destroyed first, while the bitmap it draws on still exists.
  std::unique_ptr<Bitmap> target;
  DeviceContext dc;
};

// Thin lines stop before their end point, but wide pens cover it: width 3 from (5,10) to (15,10)
// is expected on columns 4 to 16 and rows 9 to 11. An even width leans to the left and top, so
// width 2 along x = 10 takes columns 9 and 10.
TEST_F(DeviceContextTest, PrimitivesFollowGdiEdgeRules) {
  const uint32_t red = pixelOf(kRed), blue = pixelOf(kBlue);
  // Returns the drawing function instead of drawing. The inner lambda captures by value because it
  // runs after this call's parameters are gone.
  const auto line = [](int x0, int y0, int x1, int y1, Pen pen) {
    return [=](DeviceContext& dc) {
      dc.selectPen(pen);
      dc.moveTo(x0, y0);
      dc.lineTo(x1, y1);
    };
  };
  const PrimitiveCase cases[] = {
      {"fill excludes right and bottom",
       [](DeviceContext& dc) {
         dc.fillRect(RECT{2, 3, 5, 6}, kRed);
       },
       {{2, 3, red}, {4, 5, red}, {5, 5, kWhite}, {4, 6, kWhite}, {1, 3, kWhite}, {2, 2, kWhite}}},
      {"fill reaching outside the surface is cut",
       [](DeviceContext& dc) {
         // Cut to the 20x20 surface, this leaves columns 0 and 1 over the full height.
         dc.fillRect(RECT{-5, -5, 2, 30}, kRed);
       },
       {{0, 0, red}, {1, 19, red}, {2, 0, kWhite}}},
      {"empty and inverted fills draw nothing",
       [](DeviceContext& dc) {
         dc.fillRect(RECT{5, 5, 5, 9}, kRed);
         // The sides are not swapped into order: a swapped rectangle would cover (6,6), which has
         // to stay white.
         dc.fillRect(RECT{9, 9, 4, 4}, kRed);
       },
       {{5, 5, kWhite}, {6, 6, kWhite}}},
      {"line leaves out its end point",
       line(2, 4, 8, 4, Pen{PS_SOLID, 1, kBlue}),
       {{2, 4, blue}, {7, 4, blue}, {8, 4, kWhite}, {1, 4, kWhite}, {5, 3, kWhite}, {5, 5, kWhite}}},
      {"leftward line leaves out its end point",
       line(8, 4, 2, 4, Pen{PS_SOLID, 1, kBlue}),
       {{8, 4, blue}, {3, 4, blue}, {2, 4, kWhite}}},
      {"vertical line leaves out its end point",
       line(5, 1, 5, 6, Pen{PS_SOLID, 0, kBlue}),
       {{5, 1, blue}, {5, 5, blue}, {5, 6, kWhite}, {5, 0, kWhite}}},
      {"diagonal line leaves out its end point",
       line(0, 0, 3, 3, Pen{PS_SOLID, 1, kBlue}),
       {{0, 0, blue}, {1, 1, blue}, {2, 2, blue}, {3, 3, kWhite}, {1, 0, kWhite}}},
      {"wide pen covers a centred band with square caps",
       line(5, 10, 15, 10, Pen{PS_SOLID, 3, kRed}),
       {{4, 9, red},
        {16, 11, red},
        {10, 10, red},
        {3, 10, kWhite},
        {17, 10, kWhite},
        {10, 8, kWhite},
        {10, 12, kWhite}}},
      {"inside-frame pen on a line is solid",
       line(10, 2, 10, 8, Pen{PS_INSIDEFRAME, 2, kRed}),
       {{9, 1, red}, {10, 8, red}, {11, 5, kWhite}, {9, 9, kWhite}}},
      {"1-pixel dash is 18 on, 6 off",
       line(0, 0, 20, 0, Pen{PS_DASH, 1, kBlue}),
       {{0, 0, blue}, {17, 0, blue}, {18, 0, kWhite}, {19, 0, kWhite}}},
      {"null pen draws nothing", line(0, 5, 20, 5, Pen{PS_NULL, 1, kBlue}), {{0, 5, kWhite}, {10, 5, kWhite}}},
      {"clip rectangle limits fills",
       [](DeviceContext& dc) {
         dc.setClipRect(RECT{0, 0, 5, 5});
         dc.fillRect(RECT{0, 0, 20, 20}, kRed);
       },
       {{4, 4, red}, {5, 4, kWhite}, {4, 5, kWhite}}},
      {"clip rectangle limits lines",
       [&](DeviceContext& dc) {
         // The right side is excluded here as well, so of the whole row only columns 3, 4 and 5
         // are painted.
         dc.setClipRect(RECT{3, 0, 6, 20});
         line(0, 2, 20, 2, Pen{PS_SOLID, 1, kBlue})(dc);
       },
       {{2, 2, kWhite}, {3, 2, blue}, {5, 2, blue}, {6, 2, kWhite}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.draw(dc);
    for (const auto& check : c.checks) {
      EXPECT_EQ(target->pixel(check.x, check.y), check.argb) << "at " << check.x << "," << check.y;
    }
  }
}

TEST_F(DeviceContextTest, MovesAndReportsThePenPosition) {
  dc.moveTo(3, 4);
  dc.lineTo(9, 4);
  // The position moves to the line's end point although that pixel is not drawn, and moveTo
  // answers the position it replaces.
  const POINT previous = dc.moveTo(0, 0);
  EXPECT_EQ(previous.x, 9);
  EXPECT_EQ(previous.y, 4);
}

std::unique_ptr<Bitmap> solid(int width, int height, uint32_t argb) {
  auto bitmap = Bitmap::create(width, height);
  bitmap->fill(argb);
  return bitmap;
}

// Channels may differ by one from the exact formula: pixman rounds.
void expectNear(uint32_t actual, uint32_t expected) {
  // Each shift picks out one 8-bit channel. The packed values can't be compared with a tolerance,
  // since a difference of one in red is 0x10000 in the whole number.
  for (int shift : {0, 8, 16, 24}) {
    EXPECT_NEAR(int((actual >> shift) & 0xFF), int((expected >> shift) & 0xFF), 1)
        << std::hex << actual << " vs " << expected;
  }
}

// With constant alpha 128, red over white gives green and blue 255 * 127 / 255 = 127, or 0x7F,
// while red stays 255. A source with AC_SRC_ALPHA is premultiplied, so half-transparent red is
// stored as 0x80800000 and its red adds up as 128 + 127 = 255.
TEST_F(DeviceContextTest, AlphaBlendFollowsTheWindowsFormulas) {
  struct Case {
    const char* name;
    uint32_t source;
    BLENDFUNCTION blend;
    uint32_t expected;  // over white
  };
  const Case cases[] = {
      {"constant alpha", 0xFFFF0000, {AC_SRC_OVER, 0, 128, 0}, 0xFFFF7F7F},
      {"constant alpha ignores source alpha without AC_SRC_ALPHA", 0x00FF0000, {AC_SRC_OVER, 0, 128, 0}, 0xFFFF7F7F},
      {"per-pixel premultiplied alpha", 0x80800000, {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}, 0xFFFF7F7F},
      {"per-pixel and constant alpha", 0xFFFF0000, {AC_SRC_OVER, 0, 128, AC_SRC_ALPHA}, 0xFFFF7F7F},
      {"transparent source", 0x00000000, {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}, kWhite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const auto source = solid(4, 4, c.source);
    ASSERT_TRUE(dc.alphaBlend(RECT{2, 2, 6, 6}, *source, RECT{0, 0, 4, 4}, c.blend));
    expectNear(target->pixel(2, 2), c.expected);
    expectNear(target->pixel(5, 5), c.expected);
    EXPECT_EQ(target->pixel(6, 6), kWhite);
  }
}

// The three blits share one surface, so each draws in an area of its own, and the white pixels
// checked there are still background.
TEST_F(DeviceContextTest, BlitsCopyStretchAndKeyOut) {
  // A 2x2 source: red, blue / magenta, black.
  auto source = Bitmap::create(2, 2);
  source->row(0)[0] = pixelOf(kRed);
  source->row(0)[1] = pixelOf(kBlue);
  source->row(1)[0] = pixelOf(RGB(255, 0, 255));
  source->row(1)[1] = 0xFF000000;

  // Starting at x = -1 cuts off the source's left column, so target column 0 receives source
  // column 1, blue above black, and column 1 stays untouched.
  ASSERT_TRUE(dc.bitBlt(-1, 0, 2, 2, *source, 0, 0));
  EXPECT_EQ(target->pixel(0, 0), pixelOf(kBlue));
  EXPECT_EQ(target->pixel(0, 1), 0xFF000000u);
  EXPECT_EQ(target->pixel(1, 0), kWhite);

  // Each source pixel becomes a 2x2 block with hard edges: (11,11) is still pure red and (12,11)
  // is already pure blue.
  ASSERT_TRUE(dc.stretchBlt(RECT{10, 10, 14, 14}, *source, RECT{0, 0, 2, 2}));
  EXPECT_EQ(target->pixel(10, 10), pixelOf(kRed));
  EXPECT_EQ(target->pixel(11, 11), pixelOf(kRed));
  EXPECT_EQ(target->pixel(12, 11), pixelOf(kBlue));
  EXPECT_EQ(target->pixel(13, 13), 0xFF000000u);
  EXPECT_EQ(target->pixel(14, 14), kWhite);

  // The magenta source pixel at (0,1) matches the key, so the target keeps its white at (4,5).
  ASSERT_TRUE(dc.transparentBlt(RECT{4, 4, 6, 6}, *source, RECT{0, 0, 2, 2}, RGB(255, 0, 255)));
  EXPECT_EQ(target->pixel(4, 4), pixelOf(kRed));
  EXPECT_EQ(target->pixel(4, 5), kWhite);
  EXPECT_EQ(target->pixel(5, 5), 0xFF000000u);

  // Source areas must be non-empty and lie within the source. These are three wide on a 2x2
  // bitmap, zero wide, and two wide from column 1, which would end at 3.
  EXPECT_FALSE(dc.stretchBlt(RECT{0, 0, 4, 4}, *source, RECT{0, 0, 3, 2}));
  EXPECT_FALSE(dc.alphaBlend(RECT{0, 0, 4, 4}, *source, RECT{1, 1, 1, 2}, BLENDFUNCTION{}));
  EXPECT_FALSE(dc.bitBlt(0, 0, 2, 2, *source, 1, 0));
}

TEST_F(DeviceContextTest, BitBltWithinOneSurfaceHandlesOverlap) {
  // Each pixel holds its own column number, so the check can tell which column it was copied from.
  for (int x = 0; x < 20; ++x) target->row(0)[x] = 0xFF000000u | uint32_t(x);
  // Source columns 0 to 9 and target columns 1 to 10 overlap. Copying from left to right in place
  // would spread column 0 over the whole stretch.
  ASSERT_TRUE(dc.bitBlt(1, 0, 10, 1, *target, 0, 0));
  for (int x = 1; x <= 10; ++x) EXPECT_EQ(target->pixel(x, 0), 0xFF000000u | uint32_t(x - 1));
}

// Selecting a pen and moving leave no entries of their own; the pen's style, width and colour and
// the start point appear in the entry of the line that uses them.
TEST(RecordingDeviceContextTest, LogsPrimitivesAsText) {
  auto dc = DeviceContext::createRecording();
  dc->setTextColor(kRed);
  dc->fillRect(RECT{0, 0, 10, 5}, RGB(1, 2, 3));
  dc->selectPen(Pen{PS_DOT, 2, kBlue});
  dc->moveTo(1, 2);
  dc->lineTo(11, 2);
  dc->setClipRect(RECT{0, 0, 4, 4});
  auto source = Bitmap::create(3, 3);
  dc->alphaBlend(RECT{5, 6, 8, 9}, *source, RECT{0, 0, 3, 3}, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
  {
    // Silences the log until the block ends, so the fill inside is missing from the expected list
    // while the text recorded after the block is in it.
    DeviceContext::QuietRecording quiet(dc.get());
    dc->fillRect(RECT{0, 0, 1, 1}, 0);
  }
  dc->record("text \"hi\"");
  const std::vector<std::string> expected = {
      "textColor #FF0000",
      "fillRect 0,0,10,5 #010203",
      "line 1,2-11,2 dot w2 #0000FF",
      "clip 0,0,4,4",
      "alphaBlend 5,6,8,9 <- 0,0,3,3 alpha 255 perPixel",
      "text \"hi\"",
  };
  EXPECT_EQ(dc->recorded(), expected);
}

TEST(BitmapTest, RefusesSizesOverTheLimits) {
  EXPECT_EQ(Bitmap::create(0, 10), nullptr);
  EXPECT_EQ(Bitmap::create(10, -1), nullptr);
  EXPECT_EQ(Bitmap::create(Bitmap::kMaxSide + 1, 1), nullptr);
  // Neither side exceeds kMaxSide here, so it is the combined size that is refused.
  EXPECT_EQ(Bitmap::create(Bitmap::kMaxSide, Bitmap::kMaxSide), nullptr);
  ASSERT_NE(Bitmap::create(3, 2), nullptr);
  // Three pixels of four bytes, with no padding at the end of the row.
  EXPECT_EQ(Bitmap::create(3, 2)->stride(), 12);
}

}  // namespace
}  // namespace lumeno
