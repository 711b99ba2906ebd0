/*
 * Pins down the integer arithmetic behind the player's bars, the download percentage and the
 * breaking of text into lines. One table of positions feeds both bar functions, so played width
 * and knob offset are held to the same limits. The line cases pass in their own measuring
 * function, so they need no font and no window.
 */
#include "sonaro/control_geometry.h"

#include <gtest/gtest.h>

namespace lumeno::sonaro {
namespace {

TEST(ControlGeometry, BarsScaleByPositionAndNeverDivideByZero) {
  struct Case {
    int position, maximum;
    int played, knob;
  };
  // Track 200 wide, knob 14.
  const Case cases[] = {
      {0, 1000, 0, 0}, {500, 1000, 100, 93}, {1000, 1000, 200, 186},
      {1500, 1000, 200, 186},  // past the end
      {-5, 1000, 0, 0},        {0, 0, 0, 0},  {7, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // At 500 of 1000 the played part is half the 200 wide track, 100, while the knob travels only
    // 200 - 14 = 186 and so stands at 93.
    EXPECT_EQ(PlayedWidth(200, c.position, c.maximum), c.played) << c.position << "/" << c.maximum;
    EXPECT_EQ(KnobOffset(200, 14, c.position, c.maximum), c.knob) << c.position << "/" << c.maximum;
  }
  EXPECT_EQ(PositionAtOffset(50, 200, 2000), 500);
  EXPECT_EQ(PositionAtOffset(50, 200, 0), 0);
  EXPECT_EQ(PositionAtOffset(50, 0, 2000), 0);
}

TEST(ControlGeometry, DownloadPercentIsUnknownWithoutATotal) {
  EXPECT_EQ(DownloadPercent(0, 1000), 0);
  // 99.9 percent is cut down to 99, so 100 is not shown before the last byte.
  EXPECT_EQ(DownloadPercent(999, 1000), 99);
  EXPECT_EQ(DownloadPercent(1000, 1000), 100);
  EXPECT_EQ(DownloadPercent(500, 0), std::nullopt);
}

TEST(ControlGeometry, LinesTakeWhatFitsAndDropTheSpacesBetween) {
  const auto fiveFit = [](std::u16string_view text) { return std::min<size_t>(text.size(), 5); };
  const std::u16string text = u"abcde  \r\nfghij k";
  const auto lines = BreakTextLines(text, fiveFit);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(text.substr(lines[1].start, lines[1].length), u"fghij");
  EXPECT_EQ(text.substr(lines[2].start, lines[2].length), u"k");

  EXPECT_TRUE(BreakTextLines(u"", fiveFit).empty());
  // Nothing fits: each line still takes one character, so breaking ends.
  EXPECT_EQ(BreakTextLines(u"가나다", [](std::u16string_view) { return size_t(0); }).size(), 3u);
}

}  // namespace
}  // namespace lumeno::sonaro
