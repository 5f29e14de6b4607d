#pragma once
/// The numbers of the JSON report, which the JUnit report writes as well:
/// plain decimals and seconds. Strings are escaped by text/json_escape.hpp.

#include <chrono>
#include <string>

namespace runner {

/// The fewest digits that read back to the same double, in plain decimal
/// notation without exponent and without a fraction when whole: "0", "2",
/// "0.5", "0.000123".
std::string plain_decimal(double value);

/// Seconds of `duration` (whole seconds plus nanoseconds / 1e9) in the form
/// of `plain_decimal`.
std::string plain_seconds(std::chrono::nanoseconds duration);

}  // namespace runner
