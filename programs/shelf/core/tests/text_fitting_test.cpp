// Cutting texts with "...", the toast's lines and the popup's message box.
#include "shelfapp/text_fitting.h"

#include <gtest/gtest.h>

namespace lumeno::shelfapp {
namespace {

// Latin letters and dots 5 pixels, Hangul syllables 12.
int fixedWidths(std::u16string_view text) {
  int width = 0;
  for (char16_t c : text) width += (c >= 0xAC00 && c <= 0xD7A3) ? 12 : 5;
  return width;
}

TEST(EllipsizeText, CutsOnlyWhatDoesNotFit) {
  struct Case {
    const char16_t* text;
    int width;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"abcdef", 30, u"abcdef"},                                   // exactly as wide: whole
      {u"abcdef", 29, u"ab..."},                                    // one pixel narrower: cut, "abc" leaves no room
      {u"abcdef", 100, u"abcdef"},     {u"abcdef", 14, u"abcdef"},  // narrower than "..." itself: uncut
      {u"abcdef", 15, u"abcdef"},                                   // no room beside "...": uncut
      {u"abcdef", 16, u"..."},                                      // every prefix too wide: "..." alone
      {u"abcdef", 21, u"a..."},        {u"가나다라마", 60, u"가나다라마"}, {u"가나다라마", 59, u"가나다..."},
      {u"가나다라마", 40, u"가나..."}, {u"가a나b다", 40, u"가a..."},       {u"", 0, u""},
  };
  for (const Case& c : cases) EXPECT_EQ(ellipsizeText(c.text, c.width, fixedWidths), c.expected);
}

TEST(EllipsizeText, MeasuresTheEllipsisInEachCallsFont) {
  // A font twice as wide: "..." takes 30 pixels, so a cut leaves less.
  const auto wide = [](std::u16string_view text) { return 2 * fixedWidths(text); };
  EXPECT_EQ(ellipsizeText(u"abcdef", 29, fixedWidths), u"ab...");
  EXPECT_EQ(ellipsizeText(u"abcdef", 59, wide), u"ab...");
  // With the narrow font's "..." (15) kept, "ab..." (70) would overflow 45.
  EXPECT_EQ(ellipsizeText(u"abcdef", 45, wide), u"a...");
}

TEST(EllipsizeText, NeverSplitsASurrogatePair) {
  // Six units of 5 pixels; a cut after the first high surrogate would fit.
  const std::u16string text = u"a\U0001F600\U0001F600b";
  EXPECT_EQ(ellipsizeText(text, 26, fixedWidths), u"a...");
}

// A store reply's title of any length costs a few measures of a bounded
// text: measuring every tail of a long title froze the shelf's window.
TEST(EllipsizeText, MeasuresALongTitleAFewTimes) {
  struct Case {
    size_t length;
    int width;
    std::u16string expected;
  };
  const Case cases[] = {
      {20'000, 100, std::u16string(16, u'a') + u"..."},
      {20'000, 1'000'000, std::u16string(kLongestFittedText, u'a') + u"..."},
      {kLongestFittedText, 1'000'000, std::u16string(kLongestFittedText, u'a')},
  };
  for (const Case& c : cases) {
    size_t measuredUnits = 0;
    const auto counting = [&](std::u16string_view text) {
      measuredUnits += text.size();
      return fixedWidths(text);
    };
    EXPECT_EQ(ellipsizeText(std::u16string(c.length, u'a'), c.width, counting), c.expected);
    EXPECT_LE(measuredUnits, 20 * kLongestFittedText) << c.length;
  }
}

TEST(ToastLines, SplitsAtLineFeedsAndSizesTheBox) {
  struct Case {
    const char16_t* text;
    std::vector<std::u16string> lines;
    int height;
  };
  const Case cases[] = {
      {u"로그인 실패 하였습니다.", {u"로그인 실패 하였습니다."}, 41},
      {u"로그인 중입니다.\r\n잠시만 기다려 주세요.", {u"로그인 중입니다.\r\n", u"잠시만 기다려 주세요."}, 60},
      {u"한 줄\n", {u"한 줄\n", u""}, 60},
      {u"", {u""}, 41},
      {u"a\nb\nc", {u"a\n", u"b\n", u"c"}, 79},
  };
  for (const Case& c : cases) {
    const auto lines = splitToastLines(c.text);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(toastHeight(lines.size()), c.height);
  }
}

TEST(ToastLines, TheBoxStaysInsideANarrowOwner) {
  const std::pair<int, int> cases[] = {{1022, 342}, {362, 342}, {361, 341}, {320, 300}, {0, 342}, {-4, 342}};
  for (auto [owner, width] : cases) EXPECT_EQ(toastWidth(owner), width) << owner;
}

TEST(PopupMessageBox, CentresAShortMessage) {
  struct Case {
    int width, height;
    TextBox box;
  };
  const Case cases[] = {
      {100, 16, {101, 35, 201, 121}},  // narrowed, centred across, moved down
      {297, 86, {3, 0, 300, 86}},      // exactly the box
      {400, 120, {3, 0, 300, 120}},    // wider stays the box; taller grows it
  };
  for (const Case& c : cases) EXPECT_EQ(popupMessageBox(c.width, c.height), c.box);
}

}  // namespace
}  // namespace lumeno::shelfapp
