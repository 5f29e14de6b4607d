#pragma once
/// The number forms that reports and the log share.

#include <chrono>
#include <string>

#include "runner/completed_case.hpp"

namespace runner {

/// "0.123": seconds with exactly three decimals.
std::string seconds_three_decimals(std::chrono::nanoseconds duration);
/// "1.25": seconds with exactly two decimals.
std::string seconds_two_decimals(std::chrono::nanoseconds duration);
/// The samples text of a benchmark result: "1,234 ns/iter (+/- 56)".
std::string bench_summary(const BenchSamples& samples);

}  // namespace runner
