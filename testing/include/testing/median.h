// The median the benchmarks report of their runs: the middle of the sorted
// values (the upper one of an even count), 0 when there are none; and the
// quartiles beside it, which tell how far a loaded machine spread the runs.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace lumeno::testing {

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The smallest value that at least a `fraction` (0 to 1) of the sorted
// values do not pass (the nearest rank), 0 when there are none: 0.25 and
// 0.75 give the quartiles, the first and last of three values among them.
inline double quantile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto rank = size_t(std::ceil(fraction * double(values.size())));
  return values.empty() ? 0 : values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

// Reports the median of `values` as the counter `name`, and its quartiles
// as `name`_q1 and `name`_q3.
inline void reportMedianAndQuartiles(benchmark::State& state, const std::string& name,
                                     const std::vector<double>& values) {
  state.counters[name] = median(values);
  state.counters[name + "_q1"] = quantile(values, 0.25);
  state.counters[name + "_q3"] = quantile(values, 0.75);
}

}  // namespace lumeno::testing
