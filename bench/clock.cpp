/*
 * Reads the system clocks as seconds in a double, and picks maxima and nearest-rank quantiles from
 * lists of samples.
 */
#include "clock.h"

#include <time.h>

#include <algorithm>
#include <cmath>

namespace skedwiz::bench {
namespace {

double Seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

double SteadySeconds() {
  return Seconds(CLOCK_MONOTONIC);
}

double WallSeconds() {
  return Seconds(CLOCK_REALTIME);
}

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Ranks count from 1: for 20 values the median is rank 10, index 9, the lower of the middle two.
  const double rank = std::ceil(q * static_cast<double>(values.size()));
  const std::size_t index = rank < 1 ? 0 : static_cast<std::size_t>(rank) - 1;
  return values[std::min(index, values.size() - 1)];
}

double Maximum(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

}  // namespace skedwiz::bench
