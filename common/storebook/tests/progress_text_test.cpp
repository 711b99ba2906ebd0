// The reading progress figure's text: one form to write, one to read.
#include "storebook/progress_text.h"

#include <gtest/gtest.h>

namespace lumeno {
namespace {

TEST(ProgressText, OneDecimalStoredAndTheFootersTwo) {
  const struct {
    double percent;
    int decimals;
    const char16_t* text;
  } cases[] = {
      {75.18, 1, u"75.2"}, {100.0, 1, u"100.0"},  {99.96, 1, u"100.0"},  {0.0, 1, u"0.0"},  {3.04, 1, u"3.0"},
      {1.5, 1, u"1.5"},    {42.614, 2, u"42.61"}, {100.0, 2, u"100.00"}, {0.0, 2, u"0.00"}, {7.005, 0, u"7"},
  };
  for (const auto& c : cases) EXPECT_EQ(progressText(c.percent, c.decimals), c.text) << c.percent;
  EXPECT_EQ(progressText(37.5), u"37.5");
}

TEST(ProgressText, ReadsOnlyAFiniteDecimalNumber) {
  const struct {
    const char16_t* text;
    std::optional<double> figure;
  } cases[] = {
      {u"33.6", 33.6},         {u"4", 4.0},
      {u" 4.5 ", 4.5},         {u"-3", -3.0},
      {u"150", 150.0},         {u"", std::nullopt},
      {u"abc", std::nullopt},  {u"12abc", std::nullopt},
      {u"nan", std::nullopt},  {u"inf", std::nullopt},
      {u"사십", std::nullopt}, {u"4,5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseProgressText(c.text), c.figure) << std::u16string(c.text).size();
}

// A figure read back from its text is written as the same text again.
TEST(ProgressText, WhatIsWrittenIsReadBack) {
  for (const double percent : {0.0, 0.05, 12.25, 33.333, 99.94, 100.0}) {
    const std::u16string text = progressText(percent);
    EXPECT_EQ(progressText(*parseProgressText(text)), text) << percent;
  }
}

}  // namespace
}  // namespace lumeno
