// findLineBreak: where a line may end in Latin, Hangul and CJK text.
#include "line_break.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Qorin {
namespace {

// Checks the marks findLineBreak writes, one for each UTF-16 unit, telling whether a line may end
// after that unit. The first test compares whole mark arrays for short texts: in "ab cd" only the
// blank at index 2 allows a break, and the last unit gets kMustBreak. The second passes a buffer
// shorter than the text, then null and empty text.
TEST(LineBreakTest, MarksWhereALineMayEnd) {
  struct Case {
    const char16_t* text;
    std::vector<int32_t> marks;
  };
  const Case cases[] = {
      {u"ab cd", {kNoBreak, kNoBreak, kAllowBreak, kNoBreak, kMustBreak}},
      {u"가나다", {kAllowBreak, kAllowBreak, kMustBreak}},
      {u"한글 단어", {kAllowBreak, kNoBreak, kAllowBreak, kAllowBreak, kMustBreak}},
      {u"漢字かな", {kAllowBreak, kAllowBreak, kAllowBreak, kMustBreak}},
      {u"中文。", {kAllowBreak, kNoBreak, kMustBreak}},
      {u"a\nb", {kNoBreak, kMustBreak, kMustBreak}},
      {u"\U0001D400b", {kInsidePair, kNoBreak, kMustBreak}},
      {u"aZ09x", {kNoBreak, kNoBreak, kNoBreak, kNoBreak, kMustBreak}},
      {u"q", {kMustBreak}},
      {u"ab1-2", {kNoBreak, kNoBreak, kNoBreak, kNoBreak, kMustBreak}},
  };
  for (const auto& c : cases) {
    const std::u16string text(c.text);
    std::vector<int32_t> marks(text.size(), -1);
    EXPECT_EQ(findLineBreak(text.data(), int32_t(text.size()), marks.data(), int32_t(marks.size())),
              int32_t(text.size()));
    EXPECT_EQ(marks, c.marks) << std::string(text.begin(), text.end());
  }
}

TEST(LineBreakTest, StaysWithinTheBuffer) {
  const std::u16string text = u"ab cd ef";
  std::vector<int32_t> marks(3, -1);
  // A guard just past the three marks the call is told of: a write for the fourth of the eight
  // units would replace 77.
  marks.push_back(77);
  EXPECT_EQ(findLineBreak(text.data(), int32_t(text.size()), marks.data(), 3), 3);
  EXPECT_EQ(marks[3], 77);
  EXPECT_EQ(findLineBreak(nullptr, 3, marks.data(), 3), 0);
  EXPECT_EQ(findLineBreak(text.data(), 0, marks.data(), 3), 0);
}

}  // namespace
}  // namespace Qorin
