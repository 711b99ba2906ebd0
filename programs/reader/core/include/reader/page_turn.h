// The page arithmetic of the page-turn position codes (kGoNextPage,
// kGoPreviousPage) every player shares: a turn moves by a spread, two pages
// in the two-page view.  Players count their pages from 0 or from 1 and
// stop at a last page of their own, so they pass it in; what a page outside
// the book means (stay, or no move) each player decides itself.
#pragma once

#include <algorithm>
#include <cstdint>

namespace Qorin {

struct PageTurn {
  explicit PageTurn(bool twoPageView) : step(twoPageView ? 2 : 1) {}

  // The page a turn forward shows, `last` at most.
  int32_t Next(int32_t current, int32_t last) const { return std::min(current + step, last); }
  // The page a turn back shows; below the first page when there is none.
  int32_t Previous(int32_t current) const { return current - step; }

  const int32_t step;  // pages per turn
};

}  // namespace Qorin
