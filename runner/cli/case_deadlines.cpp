/*
 * Turns the two time-out settings into limits in nanoseconds. Seconds are parsed with integers
 * instead of floating point, so "0.1" is exactly 100,000,000 ns. The runner's own limit takes
 * precedence: a deadline for the whole run is derived only when it is absent. The driver's value
 * is still checked in that case, and a malformed one is an error.
 */
#include "runner/cli/case_deadlines.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace runner {
namespace {

using std::chrono::nanoseconds;

// At most about 31 years, so that deadlines stay far from the clock's end.
constexpr std::uint64_t kMaxSeconds = 1'000'000'000;

// "2", "0.5", "10.25": a positive number of seconds with at most nine
// decimals; nothing when the text is anything else.
std::optional<nanoseconds> decimal_seconds(std::string_view text, bool whole_only) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  if (point != std::string_view::npos && (whole_only || fraction.empty())) return std::nullopt;
  if (whole.empty() || fraction.size() > 9) return std::nullopt;
  std::uint64_t seconds = 0;
  // For an unsigned target `from_chars` accepts neither a sign nor leading spaces. The `end` test
  // rejects trailing text such as "2s", and `error` covers a number too large for 64 bits.
  const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
  if (error != std::errc() || end != whole.data() + whole.size() || seconds > kMaxSeconds) {
    return std::nullopt;
  }
  std::uint64_t nanos = 0;
  // Reads the fraction as exactly nine digits, padding with zeros: "25" becomes 250,000,000, so
  // "10.25" gives 10,250,000,000 ns.
  for (std::size_t i = 0; i < 9; ++i) {
    const char digit = i < fraction.size() ? fraction[i] : '0';
    if (digit < '0' || digit > '9') return std::nullopt;
    nanos = nanos * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  // With `seconds` capped at `kMaxSeconds` the total stays near 10^18, which fits a signed 64-bit
  // count.
  const nanoseconds total{static_cast<std::int64_t>(seconds * 1'000'000'000 + nanos)};
  if (total.count() == 0) return std::nullopt;
  return total;
}

SettingError bad_value(const SettingSpec& spec, const EnvSetting& setting, std::string_view want) {
  return {"error: " + std::string(spec.name) + " is `" + setting.value + "`, should be " +
          std::string(want) + "."};
}

}  // namespace

nanoseconds run_deadline_margin(nanoseconds limit) {
  const nanoseconds tenth = limit / 10;
  const nanoseconds margin =
      std::clamp<nanoseconds>(tenth, std::chrono::seconds(1), std::chrono::seconds(30));
  // A limit of 60 s gives a margin of 6 s, and 900 s gives 30 s instead of 90 s. For 1 s the clamp
  // gives 1 s, which would leave no time to run, so half the limit, 0.5 s, is used.
  return std::min(margin, limit / 2);
}

std::variant<CaseDeadlines, SettingError> read_case_deadlines(const Settings& settings) {
  CaseDeadlines deadlines;
  const EnvSetting own = settings.read(kCaseTimeoutSetting);
  if (own.state != EnvSetting::State::absent) {
    const auto limit = own.is_present() ? decimal_seconds(own.value, false) : std::nullopt;
    if (!limit) return bad_value(kCaseTimeoutSetting, own, "a positive number of seconds");
    deadlines.per_case = limit;
  }
  const EnvSetting driver = settings.read(kTestTimeoutSetting);
  if (driver.state != EnvSetting::State::absent) {
    const auto limit = driver.is_present() ? decimal_seconds(driver.value, true) : std::nullopt;
    if (!limit) return bad_value(kTestTimeoutSetting, driver, "a positive whole number of seconds");
    deadlines.driver_limit = limit;
    // The margin is at most half the limit, so the deadline stays positive: 60 s gives 54 s.
    if (!deadlines.per_case) deadlines.whole_run = *limit - run_deadline_margin(*limit);
  }
  return deadlines;
}

}  // namespace runner
