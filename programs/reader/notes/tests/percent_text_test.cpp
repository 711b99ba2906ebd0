// The percent texts of notes.
#include "reader_notes/percent_text.h"

#include <gtest/gtest.h>

namespace Qorin {
namespace {

TEST(PercentText, HasOneDecimalAndNoBlanks) {
  EXPECT_EQ(PercentText(PageIndex{150}, 300), u"50.0");
  EXPECT_EQ(PercentText(PageIndex{0}, 300), u"0.0");
  EXPECT_EQ(PercentText(PageIndex{3}, 200), u"1.5");
  EXPECT_EQ(PercentText(PageIndex{300}, 300), u"100.0");
  EXPECT_EQ(PercentText(PageIndex{5}, 0), u"0.0");
}

TEST(PercentText, AShownFigureKeepsItsFormAndFitsTheRecord) {
  const std::pair<double, const char16_t*> cases[] = {
      {75.18, u"75.2"}, {100.0, u"100.0"}, {99.96, u"100.0"}, {0.0, u"0.0"}, {3.04, u"3.0"}};
  for (const auto& [percent, text] : cases) EXPECT_EQ(PercentText(percent), text) << percent;
}

}  // namespace
}  // namespace Qorin
