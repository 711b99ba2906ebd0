// The median the benchmarks report of their runs: the middle of the sorted
// values (the upper one of an even count), 0 when there are none; and the
// quartiles beside it, which tell how far a loaded machine spread the runs.
#pragma once

#include <algorithm>
#include <vector>

namespace lumeno::testing {

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The value a `fraction` (0 to 1) of the sorted values stand below, 0 when
// there are none: 0.25 and 0.75 give the quartiles.
inline double quantile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[size_t(fraction * double(values.size() - 1) + 0.5)];
}

}  // namespace lumeno::testing
