// The percent texts of notes.
#include "reader_notes/percent_text.h"

#include <gtest/gtest.h>

namespace Qorin {
namespace {

TEST(PercentText, HasOneDecimalAndNoBlanks) {
  EXPECT_EQ(PercentText(PageIndex{150}, 300), u"50.0");
  EXPECT_EQ(PercentText(PageIndex{0}, 300), u"0.0");
  EXPECT_EQ(PercentText(PageIndex{3}, 200), u"1.5");
  // The index is divided as given, without adding one, so only an index equal to the total reaches
  // 100.0.
  EXPECT_EQ(PercentText(PageIndex{300}, 300), u"100.0");
  // A total of zero gives 0.0 whatever the page.
  EXPECT_EQ(PercentText(PageIndex{5}, 0), u"0.0");
}

}  // namespace
}  // namespace Qorin
