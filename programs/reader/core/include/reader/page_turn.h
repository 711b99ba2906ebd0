// The page arithmetic every player shares: which page a move to the first
// or last page, a page turn or a page number shows, clamped to the book, and
// the two-page view's spreads.  Pages are counted from 0 here; a player
// counting from 1 converts on its way in and out.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <variant>

#include "reader/destination.h"

namespace Qorin {

struct PageTurn {
  // `origin` 1: spreads begin at the second page (and every second page
  // after it), the first page showing on its own before them.
  explicit PageTurn(bool twoPageView, int32_t origin = 0)
      : step(twoPageView ? 2 : 1), origin(twoPageView ? origin : 0) {}

  // The page a turn forward shows, `last` at most.
  int32_t Next(int32_t current, int32_t last) const { return std::min(current + step, last); }
  // The page a turn back shows; below the first page when there is none.
  int32_t Previous(int32_t current) const { return current - step; }

  // The page the first page, a turn, the last page or a page destination
  // shows when `current` is shown and `last` is the last page a move may
  // land on; none for a turn past either end and for every other kind of
  // destination (the player looks those places up itself).
  std::optional<int32_t> Resolve(const Destination::Where& where, int32_t current, int32_t last) const {
    if (std::holds_alternative<Destination::FirstPage>(where)) return 0;
    if (std::holds_alternative<Destination::LastPage>(where)) return last;
    if (const auto* turn = std::get_if<Destination::Turn>(&where)) {
      if (turn->step > 0) return current == last ? std::nullopt : std::optional(Next(current, last));
      if (Previous(current) >= 0) return Previous(current);
      return origin > 0 && current > 0 ? std::optional(0) : std::nullopt;
    }
    if (const auto* page = std::get_if<Destination::Page>(&where))
      return last < 0 ? std::nullopt : std::optional(std::clamp(page->page.value, 0, last));
    return std::nullopt;
  }

  // The first page of the spread holding `page`: spreads start at the
  // origin and at every `step` pages after it.
  int32_t SpreadStart(int32_t page) const { return page < origin ? 0 : page - (page - origin) % step; }
  // The last page of the spread holding `page`; the book's last spread may
  // hold one page only.
  int32_t SpreadEnd(int32_t page, int32_t count) const { return std::min(SpreadStart(page) + step, count) - 1; }

  const int32_t step;    // pages per turn
  const int32_t origin;  // the first page a spread begins at after the first
};

}  // namespace Qorin
