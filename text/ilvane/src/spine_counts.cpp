// The spine items' book-wide counts; see spine_counts.h.
#include "spine_counts.h"

#include <iterator>

namespace ilvane {

// Drops whatever was recorded before, so each item has to be recorded again before its part
// counts.
void SpineCounts::reset(size_t items) {
  items_.assign(items, ItemCounts{});
  pages_.reset(items);
  objects_.reset(items);
  pending_.reset(items);
  stale_.clear();
  blankPages_ = 0;
}

void SpineCounts::record(size_t index, const ItemCounts& counts) {
  ItemCounts& kept = items_[index];
  if (kept == counts) return;
  // Only the difference goes into the sums: an item growing from 5 to 8 pages adds 3. Widening
  // before the subtraction keeps it from overflowing.
  pages_.add(index, int64_t(counts.bookPages) - kept.bookPages);
  objects_.add(index, int64_t(counts.objects) - kept.objects);
  pending_.add(index, int64_t(counts.pending) - int64_t(kept.pending));
  blankPages_ += counts.blankPages - kept.blankPages;
  if (counts.stale)
    stale_.insert(index);
  else
    stale_.erase(index);
  kept = counts;
}

std::optional<size_t> SpineCounts::firstPending() const {
  const size_t first = pending_.firstAbove(0);
  if (first >= items_.size()) return std::nullopt;
  return first;
}

std::optional<size_t> SpineCounts::nearestStale(size_t index) const {
  const auto after = stale_.lower_bound(index);
  // Nothing stale lies before index, so the first stale item at or after it is the answer, if
  // there is one.
  if (after == stale_.begin()) {
    if (after == stale_.end()) return std::nullopt;
    return *after;
  }
  const size_t before = *std::prev(after);
  // With 3 and 7 stale and index 5 both distances are 2, and the strict comparison leaves the
  // later item, 7.
  if (after == stale_.end() || *after - index > index - before) return before;
  return *after;
}

}  // namespace ilvane
