#include "tests/golden_live/suite_settings.hpp"

namespace golden_live {

std::optional<std::string> configured_tool_path() {
  return runner::process_settings().text(kLarkBinarySetting);
}

namespace {

std::optional<std::filesystem::path> directory_named_by(const runner::SettingSpec& setting) {
  std::optional<std::string> directory = runner::process_settings().bytes(setting);
  if (!directory || directory->empty()) return std::nullopt;
  return std::filesystem::path(std::move(*directory));
}

}  // namespace

std::optional<std::filesystem::path> configured_temp_dir() {
  // A test driver's own directory first: it clears it after the test and
  // reports what a test leaves there.
  if (auto driver = directory_named_by(kDriverTempDirSetting)) return driver;
  return directory_named_by(kTempDirSetting);
}

std::optional<std::filesystem::path> configured_golden_root() {
  return directory_named_by(kGoldenRootSetting);
}

std::optional<std::string> configured_runfiles_setting(const runner::SettingSpec& setting) {
  std::optional<std::string> value = runner::process_settings().text(setting);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

}  // namespace golden_live
