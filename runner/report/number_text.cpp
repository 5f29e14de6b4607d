/*
 * Turns durations, benchmark samples and doubles into text, and keeps no state between calls. Two
 * routes lead to the text: a printf-style helper rounds seconds to a fixed number of decimals,
 * while std::to_chars writes the shortest form that keeps the double's exact value. Plain seconds
 * are first added up as a double and then take the second route, so both plain forms look alike.
 */
#include "runner/report/number_text.hpp"

#include <charconv>  // std::to_chars
#include <cmath>
#include <cstdio>  // std::snprintf

namespace runner {
namespace {

std::string fixed(std::chrono::nanoseconds duration, int decimals) {
  const double seconds = std::chrono::duration<double>(duration).count();
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, seconds);
  return text;
}

// 1234567 -> "1,234,567"
std::string grouped(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits still to come, this one included, are a multiple
    // of three. For "1234" the counts are 4, 3, 2, 1, so the comma lands before the 2. Without the
    // test for i, "123" would start with a comma.
    if (i != 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

}  // namespace

std::string seconds_three_decimals(std::chrono::nanoseconds duration) {
  return fixed(duration, 3);
}
std::string seconds_two_decimals(std::chrono::nanoseconds duration) {
  return fixed(duration, 2);
}

std::string bench_summary(const BenchSamples& samples) {
  std::string text = grouped(static_cast<std::uint64_t>(std::llround(samples.median_ns))) +
                     " ns/iter (+/- " +
                     grouped(static_cast<std::uint64_t>(std::llround(samples.deviation_ns))) + ")";
  // A throughput of zero leaves the part out. The cast drops the fraction instead of rounding, so
  // 12.9 gives " = 12 MB/s".
  if (samples.mib_per_second != 0) {
    text += " = " + std::to_string(static_cast<std::uint64_t>(samples.mib_per_second)) + " MB/s";
  }
  return text;
}

std::string plain_decimal(double value) {
  // Fixed notation without a precision is the shortest form that reads back
  // exactly; the longest double (a subnormal) needs about 330 characters.
  char text[400];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (error != std::errc{}) return "0";  // cannot happen for a finite double
  return std::string(text, end);
}

std::string plain_seconds(std::chrono::nanoseconds duration) {
  // The cast cuts towards zero, which leaves less than a second in nanos: 1'500'000'000 ns becomes
  // 1 and 500'000'000, then 1 + 0.5 gives "1.5".
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(duration);
  const auto nanos = duration - whole;
  return plain_decimal(static_cast<double>(whole.count()) +
                       static_cast<double>(nanos.count()) / 1e9);
}

}  // namespace runner
