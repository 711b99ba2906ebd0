// The book-wide counts of the spine items (book pages, objects, blank
// pages, the items stale and those pending) kept up to date as each item
// changes.  A huge book is laid out a few items at a time between the
// window's frames, and every step asks for the page count, the stale items
// left, the nearest stale item and the place of a page or a position:
// summing ten thousand items for each answer cost more per step than the
// step's own layout saved.  Each item's part is recorded when it changes
// (recordItem in reader.h), and every answer costs the logarithm of the
// spine's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "prefix_sums.h"

namespace ilvane {

// What one spine item adds to the book's counts.
struct ItemCounts {
  int32_t bookPages = 0;  // its own pages and the blank ones around them
  int32_t objects = 0;
  int32_t blankPages = 0;
  bool stale = false;
  bool pending = false;
  bool operator==(const ItemCounts&) const = default;
};

class SpineCounts {
 public:
  // `items` items, each adding nothing.
  void reset(size_t items);
  // Takes the item's part as it is now in place of the one recorded.
  void record(size_t index, const ItemCounts& counts);
  const ItemCounts& recorded(size_t index) const { return items_[index]; }

  int32_t bookPages() const { return int32_t(pages_.before(items_.size())); }
  int64_t objects() const { return objects_.before(items_.size()); }
  int32_t blankPages() const { return blankPages_; }
  int32_t staleCount() const { return int32_t(stale_.size()); }
  int32_t pagesBefore(size_t index) const { return int32_t(pages_.before(index)); }
  int64_t objectsBefore(size_t index) const { return objects_.before(index); }
  int32_t pendingThrough(size_t index) const { return int32_t(pending_.before(index + 1)); }
  // The item holding book page `page` (the first whose pages reach past it);
  // the item count when the book has fewer pages.
  size_t itemOfPage(int32_t page) const { return pages_.firstAbove(page); }
  // The first item whose objects reach past the book object `position`; the
  // item count when the book has fewer objects.
  size_t itemPast(int64_t position) const { return objects_.firstAbove(position); }
  // The first item pending since an open, if any.
  std::optional<size_t> firstPending() const;
  // The stale item nearest to index, the later one on a tie (reading goes
  // forwards), if any.
  std::optional<size_t> nearestStale(size_t index) const;

 private:
  std::vector<ItemCounts> items_;
  PrefixSums pages_, objects_, pending_;
  std::set<size_t> stale_;
  int32_t blankPages_ = 0;
};

}  // namespace ilvane
