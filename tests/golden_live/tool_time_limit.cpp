/*
 * Reads one setting into a time limit for a run, and words the error for a run that the limit
 * ended. The setting is read anew on each call, then goes through a strict parse, a range check
 * and a rounding to milliseconds. A bad value comes back as a printable line, not an exception.
 * The setting's text travels with the limit, so later messages repeat what was given.
 */
#include "tests/golden_live/tool_time_limit.hpp"

#include <cmath>
#include <string_view>

#include "runner/check.hpp"  // debug_description

namespace golden_live {
namespace {

constexpr double kMaxSeconds = 1e6;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Digits, optionally a point and more digits; the value in seconds.
std::optional<double> parse_seconds(std::string_view text) {
  double seconds = 0;
  std::size_t at = 0;
  while (at < text.size() && is_digit(text[at])) seconds = seconds * 10 + (text[at++] - '0');
  if (at == 0) return std::nullopt;
  if (at < text.size() && text[at] == '.') {
    ++at;
    const std::size_t fraction_start = at;
    double scale = 0.1;
    while (at < text.size() && is_digit(text[at])) {
      seconds += scale * (text[at++] - '0');
      scale /= 10;
    }
    if (at == fraction_start) return std::nullopt;
  }
  // Leftover text fails the whole value: "1s" and "1e3" are refused, not read as 1.
  if (at != text.size()) return std::nullopt;
  return seconds;
}

}  // namespace

std::variant<std::optional<ToolTimeLimit>, ToolTimeLimitError> tool_time_limit() {
  const runner::EnvSetting setting = runner::process_settings().read(kToolTimeoutSetting);
  if (setting.state == runner::EnvSetting::State::absent || setting.value.empty()) {
    return std::optional<ToolTimeLimit>();
  }
  const std::string name(kToolTimeoutSetting.name);
  if (!setting.is_present()) {
    return ToolTimeLimitError{"error: " + name + " is not valid UTF-8"};
  }
  const std::optional<double> seconds = parse_seconds(setting.value);
  // The parser has no overflow check: a very long number only makes a large double, which this
  // bound refuses.
  if (!seconds || *seconds <= 0 || *seconds > kMaxSeconds) {
    return ToolTimeLimitError{"error: " + name +
                              " must be a positive number of seconds of at most 1000000, got " +
                              runner::debug_description(setting.value)};
  }
  // At most 1e9 here, so the cast fits.
  const auto limit =
      std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(*seconds * 1000)));
  return std::optional<ToolTimeLimit>(ToolTimeLimit{limit, setting.value});
}

std::string timed_out_description(const ToolTimeLimit& limit) {
  const std::string text = "the tool did not exit within " + limit.seconds + " s (" +
                           std::string(kToolTimeoutSetting.name) + ") and was ended";
  return "Custom { kind: TimedOut, error: " + runner::debug_description(text) + " }";
}

}  // namespace golden_live
