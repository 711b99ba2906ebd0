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

TEST(PageTurn, ResolvesMovesToAPageWithinTheBook) {
  using D = Destination;
  const std::optional<int32_t> none;
  struct Case {
    bool twoPageView;
    D destination;
    int32_t current, last;
    std::optional<int32_t> page;
  } cases[] = {
      {false, D::First(), 5, 9, 0},
      {false, D::Last(), 5, 9, 9},
      {false, D::Forward(), 5, 9, 6},
      {false, D::Forward(), 9, 9, none},  // no page after the last
      {true, D::Forward(), 7, 9, 9},
      {false, D::Back(), 5, 9, 4},
      {false, D::Back(), 0, 9, none},  // no page before the first
      {true, D::Back(), 1, 9, none},
      {true, D::Back(), 2, 9, 0},
      {false, D::AtPage(PageIndex{4}), 0, 9, 4},
      {false, D::AtPage(PageIndex{40}), 0, 9, 9},
      {false, D::AtPage(PageIndex{-3}), 5, 9, 0},
      {false, D::AtPage(PageIndex{0}), 0, -1, none},  // a book without pages
      // The places a player looks up itself.
      {false, D::LastReadPlace(), 5, 9, none},
      {false, D::At(MarkablePosition{3}), 5, 9, none},
      {false, D::AtAnchor(u"a"), 5, 9, none},
      {false, D::Here(), 5, 9, none},
  };
  for (const Case& c : cases) {
    const PageTurn turn(c.twoPageView);
    EXPECT_EQ(turn.Resolve(c.destination.where, c.current, c.last), c.page)
        << c.twoPageView << " " << c.destination.where.index() << " " << c.current;
  }
}

// After a relayout a spread may begin at an odd page: turns keep that
// pairing, and a turn back from the spread at the second page shows the first.
TEST(PageTurn, SpreadsMayBeginAtOddPages) {
  using D = Destination;
  const std::optional<int32_t> none;
  struct Case {
    D destination;
    int32_t current, last;
    std::optional<int32_t> page;
  } moves[] = {
      {D::Forward(), 1, 9, 3}, {D::Forward(), 7, 9, 9}, {D::Forward(), 9, 9, none},
      {D::Back(), 5, 9, 3},    {D::Back(), 1, 9, 0},    {D::Back(), 0, 9, none},
  };
  const PageTurn turn(true, 1);
  for (const Case& c : moves)
    EXPECT_EQ(turn.Resolve(c.destination.where, c.current, c.last), c.page) << c.current;
  struct Start {
    int32_t page, start, end;
  } starts[] = {{0, 0, 1}, {1, 1, 2}, {2, 1, 2}, {8, 7, 8}, {9, 9, 9}};
  for (const Start& s : starts) {
    EXPECT_EQ(turn.SpreadStart(s.page), s.start) << s.page;
    EXPECT_EQ(turn.SpreadEnd(s.page, 10), s.end) << s.page;
  }
  // One page at a time knows no spreads.
  EXPECT_EQ(PageTurn(false, 1).SpreadStart(4), 4);
}

TEST(PageTurn, SpreadsStartAtTheFirstPageAndTheLastMayHoldOnePage) {
  struct Case {
    bool twoPageView;
    int32_t page, count, start, end;
  } cases[] = {
      {false, 4, 9, 4, 4}, {true, 0, 9, 0, 1}, {true, 1, 9, 0, 1},
      {true, 7, 9, 6, 7},  {true, 8, 9, 8, 8},  // the last spread of an odd count
  };
  for (const Case& c : cases) {
    const PageTurn turn(c.twoPageView);
    EXPECT_EQ(turn.SpreadStart(c.page), c.start) << c.twoPageView << " " << c.page;
    EXPECT_EQ(turn.SpreadEnd(c.page, c.count), c.end) << c.twoPageView << " " << c.page;
  }
}

}  // namespace
}  // namespace Qorin
