// Object indexes and page positions answered by the point and sentence
// queries: a point answers the objects of the box under it, numbered as the
// box list numbers them (the order page counts, offset conversions, search
// and drawing use), and a sentence starts where its characters are drawn.
#include <gtest/gtest.h>

#include "corvel/page_layout.h"
#include "layout_test_support.h"
#include "page_drawing.h"
#include "positions.h"

namespace Qorin {
namespace {

// A float started inside a line puts its objects between the line's own.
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

// A sentence asked for inside a box whose first spaces were skipped at a
// line break (a reading position, say) starts where its first character is
// drawn: the skipped spaces are objects of the box but take no room.
TEST(PointObjectIndex, SentenceStartsWhereItsFirstCharacterIsDrawn) {
  LayoutFixture fixture(40, 600);
  LaidOutDocument laidOut = fixture.layOutBody("<p>aaaa&#32;&#32;&#32;bbb.</p>");
  PageLayout& layout = *laidOut.layout;
  const CAnonymousBox* second = nullptr;
  int32_t secondFirst = 0;
  walkObjectBoxes(layout, 0, layout.boxCount(), 0, [&](const CAnonymousBox& box, int32_t first) {
    if (!second && box.text() && box.text()->leadingSpaces > 0) {
      second = &box;
      secondFirst = first;
    }
    return true;
  });
  ASSERT_NE(second, nullptr) << dumpLayout(layout);
  const std::u16string& text = second->text()->text;
  const size_t leading = size_t(second->text()->leadingSpaces);
  const size_t word = text.find(u"bbb.");
  ASSERT_NE(word, std::u16string::npos) << dumpLayout(layout);
  for (size_t at : {word, word + 2}) {
    SIZE drawnBefore{};
    Tavik_getSize(second->font, text.data() + leading, int32_t(at - leading), &drawnBefore);
    EpubSentence sentence{};
    std::u16string sentenceText;
    ASSERT_TRUE(findSentence(layout, 0, secondFirst + int32_t(at), sentence, sentenceText));
    EXPECT_EQ(sentenceText, text.substr(at));
    EXPECT_EQ(sentence.startX, second->x + drawnBefore.cx) << "from unit " << at;
  }
  // From the box's first object (a skipped space) the sentence runs to its
  // full stop, which ends where the text before it is drawn to.
  SIZE drawnToMark{};
  Tavik_getSize(second->font, text.data() + leading, int32_t(text.find(u'.') - leading), &drawnToMark);
  EpubSentence sentence{};
  std::u16string sentenceText;
  ASSERT_TRUE(findSentence(layout, 0, secondFirst, sentence, sentenceText));
  EXPECT_EQ(sentence.startX, second->x);
  EXPECT_EQ(sentence.endX, second->x + drawnToMark.cx);
}

}  // namespace
}  // namespace Qorin
