// The page arithmetic of a page turn, one page or a spread at a time.
#include "reader/page_turn.h"

#include <gtest/gtest.h>

namespace Qorin {
namespace {

TEST(PageTurn, MovesByASpreadInTheTwoPageViewAndStopsAtTheLastPage) {
  struct Case {
    bool twoPageView;
    int32_t current, last, next, previous;
  } cases[] = {
      {false, 0, 9, 1, -1},   // before the first page: the player decides
      {false, 5, 9, 6, 4},
      {false, 9, 9, 9, 8},
      {true, 0, 9, 2, -2},
      {true, 6, 8, 8, 4},
      {true, 8, 9, 9, 6},    // a spread cut short by the last page
  };
  for (const Case& c : cases) {
    const PageTurn turn(c.twoPageView);
    EXPECT_EQ(turn.Next(c.current, c.last), c.next) << c.twoPageView << " " << c.current;
    EXPECT_EQ(turn.Previous(c.current), c.previous) << c.twoPageView << " " << c.current;
  }
}

}  // namespace
}  // namespace Qorin
