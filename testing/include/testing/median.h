// The median the benchmarks report of their runs: the middle of the sorted
// values (the upper one of an even count), 0 when there are none; and the
// quartiles beside it, which tell how far a loaded machine spread the runs.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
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

// Reports the median of `values` as the counter `name`, and its quartiles
// as `name`_q1 and `name`_q3.
inline void reportMedianAndQuartiles(benchmark::State& state, const std::string& name,
                                     const std::vector<double>& values) {
  state.counters[name] = median(values);
  state.counters[name + "_q1"] = quantile(values, 0.25);
  state.counters[name + "_q3"] = quantile(values, 0.75);
}

}  // namespace lumeno::testing
