// A point on a text box answers objects of that box, numbered as the box
// list numbers them: the order page counts, offset conversions, search and
// drawing use, so a bookmark taken at a point lands where it was taken.
#include <gtest/gtest.h>

#include "layout_test_support.h"
#include "object_walk.h"
#include "page_drawing.h"
#include "positions.h"

namespace Qorin {
namespace {

TEST(PointObjectIndex, PointQueriesAnswerObjectsOfTheBoxUnderThePoint) {
  LayoutFixture fixture(400, 600);
  LaidOutDocument laidOut = fixture.layOutBody(
      "<p>aaa <span style=\"float:left\">fff ggg</span> bbb ccc</p><p>ddd <b>eee</b> "
      "<img src=\"images/icon.png\" style=\"float:right\"/> hhh</p>");
  PageLayout& layout = *laidOut.layout;
  int32_t checked = 0;
  for (int32_t n = 0; n < layout.pageCount(); ++n) {
    walkObjectBoxes(layout, layout.pageFirstBox(n), layout.pageEndBox(n), layout.objectIndexOfPage(n),
                    [&](const CAnonymousBox& box, int32_t first) {
                      const CLineBox* line = lineOf(box);
                      if (!box.text() || box.outer.width < 2 || !line) return true;
                      POINT point{box.x + 1, line->y + line->largestAscent + box.y + 1 - layout.pages[size_t(n)]->top};
                      EpubObjectInfo info{};
                      std::u16string word;
                      const bool answered = objectInfoAt(layout, n, point, false, info, word);
                      EXPECT_TRUE(answered) << "at " << first;
                      EXPECT_LE(first, info.first) << "box text " << std::string(word.begin(), word.end());
                      EXPECT_LE(info.end, first + box.objectCount)
                          << "box text " << std::string(word.begin(), word.end());
                      ++checked;
                      return true;
                    });
  }
  EXPECT_GE(checked, 6);
}

}  // namespace
}  // namespace Qorin
