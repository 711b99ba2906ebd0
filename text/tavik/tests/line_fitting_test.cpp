// The fitting algorithms over a made-up measurer: every unit 10 pixels wide
// and 14 high, blanks 5 wide, a soft hyphen 0 and the hyphen shown for it 10.
#include "line_fitting.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tavik/tavik.h"

namespace Qorin {
namespace {

class FakeMeasurer final : public RunMeasurer {
 public:
  explicit FakeMeasurer(std::u16string_view text) : text_(text) {}
  SIZE measure(int32_t start, int32_t end, int32_t limit) const override {
    int32_t width = 0;
    for (int32_t i = start; i < end && width < limit; ++i) {
      const char16_t unit = text_[size_t(i)];
      width += unit == u'\u00AD' ? 0 : (unit == u' ' || unit == u'\t') ? 5 : 10;
    }
    return SIZE{width, 14};
  }
  int32_t hyphenWidth() const override { return 10; }

 private:
  std::u16string_view text_;
};

struct FitCase {
  const char16_t* text;
  int32_t maxWidth;
  int32_t units;
  SIZE size;
};

TEST(LineFittingTest, BreakAnywhereTakesUnitsWhileTheyFitAnExactFitIncluded) {
  const FitCase cases[] = {
      {u"", 30, 0, {0, 0}},         {u"abcd", 25, 2, {20, 14}}, {u"abcd", 40, 4, {40, 14}},  // exact fit taken whole
      {u"ab cd", 45, 5, {45, 14}},  {u"abcd", 0, 0, {0, 14}},  // the unit that did not fit still counts for the height
      {u"가나다", 29, 2, {20, 14}},
  };
  for (const auto& c : cases) {
    const std::u16string_view text(c.text);
    SIZE size{-1, -1};
    EXPECT_EQ(fitByChar(int32_t(text.size()), c.maxWidth, FakeMeasurer(text), &size), c.units) << c.maxWidth;
    EXPECT_EQ(size.cx, c.size.cx);
    EXPECT_EQ(size.cy, c.size.cy);
  }
}

TEST(LineFittingTest, WordFittingTakesSegmentsNarrowerThanTheRoomThenBreaks) {
  const FitCase cases[] = {
      {u"", 30, 0, {0, 0}},
      // A word with its blank fits, the second word does not: the first word
      // and its space.
      {u"ab cd", 30, 3, {25, 14}},
      // A run exactly as wide as the room is broken: a piece must be narrower.
      {u"ab cd", 45, 3, {25, 14}},
      {u"ab cd", 46, 5, {45, 14}},
      {u"ab\tcd", 30, 3, {25, 14}},
      {u"ab  cd ef", 60, 7, {55, 14}},
      // A single word too long for the line, with no opportunity inside.
      {u"abcdefgh", 30, 0, {0, 14}},
      {u"abcdef gh", 30, 0, {0, 14}},
      {u"ab cdefgh", 40, 3, {25, 14}},
      // Ideographs and Hangul syllables break between characters.
      {u"一二三四五", 35, 3, {30, 14}},
      {u"一二三四五", 5, 0, {0, 14}},
      {u"ab 가나다라", 50, 5, {45, 14}},
      // A word breaks at a soft hyphen only where the hyphen shown there fits too.
      {u"ab\u00ADcd", 40, 3, {20, 14}},
      {u"ab\u00ADcd", 30, 0, {0, 14}},
      // Closing punctuation never begins a line, even after a blank: the
      // word before it goes down with it.
      {u"ab ; cd", 30, 0, {0, 14}},
      {u"ab : cd", 30, 0, {0, 14}},
      {u"ab ! cd", 30, 0, {0, 14}},
      {u"ab ; cd", 46, 5, {40, 14}},
      {u"x ab ; cd", 50, 2, {15, 14}},
      // Opening punctuation never ends a line, even before a blank.
      {u"x ( ab cd", 40, 2, {15, 14}},
      // An ideographic space after a full stop hangs at the end of the line
      // rather than begin the next.
      {u"一。\u3000二", 25, 3, {20, 14}},
      {u"一。\u3000\u3000二", 25, 4, {20, 14}},
  };
  for (const auto& c : cases) {
    const std::u16string_view text(c.text);
    SIZE size{-1, -1};
    EXPECT_EQ(fitByWord(text.data(), int32_t(text.size()), c.maxWidth, FakeMeasurer(text), &size), c.units)
        << std::string(text.begin(), text.end()) << " in " << c.maxWidth;
    EXPECT_EQ(size.cx, c.size.cx);
    EXPECT_EQ(size.cy, c.size.cy);
  }
}

// Sums every run it is asked for, whatever the limit (which the measuring
// contract allows), and counts the units it has summed.
class CountingMeasurer final : public RunMeasurer {
 public:
  explicit CountingMeasurer(std::u16string_view text) : text_(text) {}
  SIZE measure(int32_t start, int32_t end, int32_t) const override {
    unitsSummed += end - start;
    int32_t width = 0;
    for (int32_t i = start; i < end; ++i) width += text_[size_t(i)] == u' ' ? 5 : 10;
    return SIZE{width, 14};
  }
  mutable int64_t unitsSummed = 0;

 private:
  std::u16string_view text_;
};

TEST(LineFittingTest, WordFittingWorksOnlyAsFarAsTheRoomWhateverFollows) {
  // Runs far longer than a line: one unbroken word, Hangul with no blank,
  // a word whose blank comes only at the very end, and ordinary words
  // after a too-long one.  Fitting one line must cost about the room (10
  // units of 10 px in 100 px, plus the break look-ahead), not the run.
  constexpr size_t kLong = 200000;
  struct LongCase {
    std::u16string text;
    int32_t units;
  };
  const LongCase cases[] = {
      {std::u16string(kLong, u'a'), 0},
      {std::u16string(kLong, u'가'), 9},
      {std::u16string(kLong, u'a') + u" b", 0},
      {u"ab cd " + std::u16string(kLong, u'x'), 6},
  };
  for (const auto& c : cases) {
    CountingMeasurer measurer(c.text);
    SIZE size{};
    EXPECT_EQ(fitByWord(c.text.data(), int32_t(c.text.size()), 100, measurer, &size), c.units);
    EXPECT_EQ(size.cy, 14);
    EXPECT_LT(measurer.unitsSummed, 200) << "units summed for one line of " << c.text.size();
  }
}

TEST(LineFittingTest, BreaksInLongRunsLookOnlyAsFarAsTheRoom) {
  // A long run whose only opportunity near the room is after the space.
  const std::u16string text = std::u16string(30, u'a') + u' ' + std::u16string(5000, u'b');
  const BreakFit fit = fitAtBreaks(text.data(), 0, int32_t(text.size()), 400, FakeMeasurer(text));
  EXPECT_EQ(fit.units, 31);
  EXPECT_EQ(fit.width, 305);

  const std::u16string ideographs(10000, u'字');
  const BreakFit cjk = fitAtBreaks(ideographs.data(), 100, 9900, 35, FakeMeasurer(ideographs));
  EXPECT_EQ(cjk.units, 3);
  EXPECT_EQ(cjk.width, 30);

  // The end of the text is an opportunity only when the text really ends
  // there.
  const std::u16string word(40, u'a');
  EXPECT_EQ(fitAtBreaks(word.data(), 0, 40, 1000, FakeMeasurer(word)).units, 40);
  EXPECT_EQ(fitAtBreaks(word.data(), 0, 40, 100, FakeMeasurer(word)).units, 0);
}

// The break chances the renderer answers are where fitting by word ends a
// line: every line a text is fitted into at any width ends at one, and a
// hyphen, a slash, a soft hyphen and a blank each give one.
TEST(LineFittingTest, BreakChancesAreWhereFittingByWordEndsLines) {
  const std::u16string texts[] = {u"state-of-the-art machinery", u"https://example.org/cheat/sheet.html",
                                  u"soft\u00ADhyphen and words", u"\u6F22\u5B57\u304B\u306A text",
                                  u"2,524.15 tons"};
  for (const std::u16string& text : texts) {
    std::vector<uint8_t> chances(text.size(), 9);
    ASSERT_EQ(Tavik_getBreakChances(text.data(), int32_t(text.size()), chances.data(), int32_t(chances.size())),
              int32_t(text.size()));
    EXPECT_EQ(chances.back(), 1);
    const FakeMeasurer measurer(text);
    for (int32_t width = 1; width < 10 * int32_t(text.size()); ++width) {
      SIZE size{};
      const int32_t taken = fitByWord(text.data(), int32_t(text.size()), width, measurer, &size);
      if (taken > 0 && taken < int32_t(text.size())) {
        EXPECT_EQ(chances[size_t(taken - 1)], 1) << std::string(text.begin(), text.end()) << " at " << width;
      }
    }
  }
  const std::u16string marked = u"a-b/c\u00ADd e";
  std::vector<uint8_t> chances(marked.size());
  Tavik_getBreakChances(marked.data(), int32_t(marked.size()), chances.data(), int32_t(chances.size()));
  EXPECT_EQ(chances, (std::vector<uint8_t>{0, 1, 0, 1, 0, 1, 0, 1, 1}));
  EXPECT_EQ(Tavik_getBreakChances(nullptr, 3, chances.data(), 3), 0);
}

}  // namespace
}  // namespace Qorin
