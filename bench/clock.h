// Clocks and the few statistics the benchmark prints.
#pragma once

#include <vector>

namespace skedwiz::bench {

// Seconds on the monotonic clock, for measuring.
double SteadySeconds();
// Seconds on the wall clock, to line up with the times in a system call trace.
double WallSeconds();

// The q-quantile (0 to 1) of the values, by the nearest rank; 0 for none.
double Quantile(std::vector<double> values, double q);
inline double Median(std::vector<double> values) {
  return Quantile(std::move(values), 0.5);
}
double Maximum(const std::vector<double>& values);

}  // namespace skedwiz::bench
