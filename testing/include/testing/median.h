// The median the benchmarks report of their runs: the middle of the sorted
// values (the upper one of an even count), 0 when there are none.
#pragma once

#include <algorithm>
#include <vector>

namespace lumeno::testing {

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace lumeno::testing
