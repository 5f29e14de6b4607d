#include "runner/cli/ci_reports.hpp"

#include <string>

namespace runner {
namespace {

// A switch: on with "1"; off when unset, empty or "0".
std::variant<bool, SettingError> read_switch(const Settings& settings, const SettingSpec& spec) {
  const EnvSetting setting = settings.read(spec);
  const std::string name(spec.name);
  switch (setting.state) {
    case EnvSetting::State::absent:
      return false;
    case EnvSetting::State::not_unicode:
      return SettingError{"error: " + name + " is not valid UTF-8"};
    case EnvSetting::State::present:
      break;
  }
  if (setting.value == "1") return true;
  if (setting.value.empty() || setting.value == "0") return false;
  return SettingError{"error: " + name + " is `" + setting.value + "`, should be 1 or 0."};
}

}  // namespace

std::variant<CiReports, SettingError> read_ci_reports(const Settings& settings) {
  CiReports reports;
  auto detail = read_switch(settings, kJunitDetailSetting);
  if (auto* error = std::get_if<SettingError>(&detail)) return *error;
  reports.junit_detail = std::get<bool>(detail);
  return reports;
}

}  // namespace runner
