// Running sums over a row of counts that change one at a time (a Fenwick
// tree): changing one count, the sum before an index and the first index
// whose running sum passes a value each cost the logarithm of the row's
// length, where summing the row each time costs all of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ilvane {

class PrefixSums {
 public:
  // `size` counts, each 0.
  void reset(size_t size) { tree_.assign(size + 1, 0); }
  size_t size() const { return tree_.size() - 1; }
  void add(size_t index, int64_t delta) {
    for (size_t node = index + 1; node < tree_.size(); node += node & (~node + 1)) tree_[node] += delta;
  }
  // The sum of the counts before index.
  int64_t before(size_t index) const {
    int64_t sum = 0;
    for (size_t node = index; node > 0; node -= node & (~node + 1)) sum += tree_[node];
    return sum;
  }
  // The first index whose count takes the running sum above `sum`; size()
  // when the whole row does not.  Counts must not be negative.
  size_t firstAbove(int64_t sum) const {
    if (sum < 0) return 0;
    size_t step = 1;
    while (step * 2 < tree_.size()) step *= 2;
    size_t index = 0;
    for (; step > 0; step /= 2) {
      if (index + step < tree_.size() && tree_[index + step] <= sum) {
        index += step;
        sum -= tree_[index];
      }
    }
    return index;
  }

 private:
  std::vector<int64_t> tree_ = std::vector<int64_t>(1, 0);
};

}  // namespace ilvane
