#pragma once
/// The text forms of the JSON report: string escaping, and the plain decimal
/// numbers that the JUnit report writes as well.

#include <chrono>
#include <string>
#include <string_view>

namespace runner {

/// The body of a JSON string (without its quotes), escaped byte by byte:
/// quote, backslash and control bytes escaped, every other byte unchanged.
std::string json_escape(std::string_view text);

/// The fewest digits that read back to the same double, in plain decimal
/// notation without exponent and without a fraction when whole: "0", "2",
/// "0.5", "0.000123".
std::string plain_decimal(double value);

/// Seconds of `duration` (whole seconds plus nanoseconds / 1e9) in the form
/// of `plain_decimal`.
std::string plain_seconds(std::chrono::nanoseconds duration);

}  // namespace runner
