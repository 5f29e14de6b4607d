#pragma once
/// The number forms that reports and the log share: seconds with fixed decimals,
/// benchmark figures, and the plain decimals of the JSON and JUnit reports.
/// Strings are escaped by text/json_escape.hpp.

#include <chrono>
#include <string>

#include "runner/bench.hpp"  // BenchSamples

namespace runner {

/// "0.123": seconds with exactly three decimals.
std::string seconds_three_decimals(std::chrono::nanoseconds duration);
/// "1.25": seconds with exactly two decimals.
std::string seconds_two_decimals(std::chrono::nanoseconds duration);
/// The samples text of a benchmark result: "1,234 ns/iter (+/- 56)".
std::string bench_summary(const BenchSamples& samples);

/// The fewest digits that read back to the same double, in plain decimal
/// notation without exponent and without a fraction when whole: "0", "2",
/// "0.5", "0.000123".
std::string plain_decimal(double value);

/// Seconds of `duration` (whole seconds plus nanoseconds / 1e9) in the form
/// of `plain_decimal`.
std::string plain_seconds(std::chrono::nanoseconds duration);

}  // namespace runner
