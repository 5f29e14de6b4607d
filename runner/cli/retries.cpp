/*
 * Reads the two retry settings one after the other and combines them into one policy. Each reader
 * returns either its value or a finished error line, and the first error ends the reading, so with
 * both settings bad only the one about retries is reported.
 */
#include "runner/cli/retries.hpp"

#include <charconv>
#include <string>

namespace runner {
namespace {

// The text that is not UTF-8 is left out of its message, so the error line itself stays printable.
std::string error_line(const SettingSpec& spec, const EnvSetting& setting,
                       std::string_view should_be) {
  if (setting.state == EnvSetting::State::not_unicode) {
    return "error: " + std::string(spec.name) + " is not valid UTF-8";
  }
  return "error: " + std::string(spec.name) + " is `" + setting.value + "`, should be " +
         std::string(should_be) + ".";
}

std::variant<std::size_t, SettingError> read_retries(const Settings& settings) {
  const EnvSetting setting = settings.read(kRetriesSetting);
  if (setting.state == EnvSetting::State::absent) return std::size_t{0};
  if (setting.is_present()) {
    // Empty text must be caught here, because `from_chars` reports an error when there are no
    // digits.
    if (setting.value.empty()) return std::size_t{0};
    const char* first = setting.value.data();
    const char* last = first + setting.value.size();
    std::size_t retries = 0;
    const auto [end, error] = std::from_chars(first, last, retries);
    // The whole text must be used up: "2x" parses as 2 but stops at the "x". A leading "+" is
    // refused here, unlike in the worker count.
    if (error == std::errc() && end == last) return retries;
  }
  return SettingError{error_line(kRetriesSetting, setting, "a whole number of retries")};
}

std::variant<bool, SettingError> read_flaky_fails(const Settings& settings) {
  const EnvSetting setting = settings.read(kFlakyFailsSetting);
  if (setting.state == EnvSetting::State::absent) return false;
  if (setting.is_present()) {
    if (setting.value == "1") return true;
    if (setting.value.empty() || setting.value == "0") return false;
  }
  return SettingError{error_line(kFlakyFailsSetting, setting, "1 or 0")};
}

}  // namespace

std::variant<RetryPolicy, SettingError> read_retry_policy(const Settings& settings) {
  RetryPolicy policy;
  auto retries = read_retries(settings);
  if (auto* error = std::get_if<SettingError>(&retries)) return *error;
  policy.retries = std::get<std::size_t>(retries);
  auto flaky_fails = read_flaky_fails(settings);
  if (auto* error = std::get_if<SettingError>(&flaky_fails)) return *error;
  policy.flaky_fails = std::get<bool>(flaky_fails);
  return policy;
}

}  // namespace runner
