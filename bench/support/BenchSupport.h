#pragma once

// Helpers shared by the benchmarks.

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <vector>

namespace benchsupport {

// The 99th percentile of the repetitions, for ComputeStatistics("p99", Percentile99).
inline double Percentile99(const std::vector<double>& values) {
  if (values.empty()) return 0.0;
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  const size_t rank = static_cast<size_t>(0.99 * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[rank];
}

// CPU time of the calling thread, in seconds.
inline double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

}  // namespace benchsupport
