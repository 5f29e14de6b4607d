/*
 * Reads what the CI system asks for into one `CiReports` and stops at the first setting that is
 * invalid. The helpers return either the switch or a `SettingError`, which `read_ci_reports`
 * passes on unchanged. The GitHub paths are looked at after annotations are known to be on, so a
 * bad value there cannot fail a run without them.
 */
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
  // The comparison is exact, with no trimming, so " 1" falls through to the error.
  if (setting.value == "1") return true;
  if (setting.value.empty() || setting.value == "0") return false;
  return SettingError{"error: " + name + " is `" + setting.value + "`, should be 1 or 0."};
}

// GitHub's annotations: on with "github"; off when unset or empty.
std::variant<bool, SettingError> read_annotate(const Settings& settings) {
  const EnvSetting setting = settings.read(kAnnotateSetting);
  const std::string name(kAnnotateSetting.name);
  if (setting.state == EnvSetting::State::absent) return false;
  if (setting.state == EnvSetting::State::not_unicode) {
    return SettingError{"error: " + name + " is not valid UTF-8"};
  }
  if (setting.value == "github") return true;
  if (setting.value.empty()) return false;
  return SettingError{"error: " + name + " is `" + setting.value + "`, should be github."};
}

// A value that is used when set, not empty and UTF-8.
std::optional<std::string> usable_text(const Settings& settings, const SettingSpec& spec) {
  std::optional<std::string> value = settings.text(spec);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

}  // namespace

std::variant<CiReports, SettingError> read_ci_reports(const Settings& settings) {
  CiReports reports;
  auto detail = read_switch(settings, kJunitDetailSetting);
  // `get_if` gives null when the variant holds the `bool`, so after this return `std::get<bool>`
  // cannot throw.
  if (auto* error = std::get_if<SettingError>(&detail)) return *error;
  reports.junit_detail = std::get<bool>(detail);
  auto annotate = read_annotate(settings);
  if (auto* error = std::get_if<SettingError>(&annotate)) return *error;
  reports.github_annotations = std::get<bool>(annotate);
  // Leaves both GitHub paths empty even when their variables are set.
  if (!reports.github_annotations) return reports;
  reports.github_workspace = usable_text(settings, kGithubWorkspaceSetting);
  // Asked separately because `usable_text` returns nothing for an unset value and an unreadable
  // one alike, and here the second must be an error.
  if (settings.read(kStepSummarySetting).state == EnvSetting::State::not_unicode) {
    return SettingError{"error: " + std::string(kStepSummarySetting.name) + " is not valid UTF-8"};
  }
  reports.step_summary_file = usable_text(settings, kStepSummarySetting);
  return reports;
}

}  // namespace runner
