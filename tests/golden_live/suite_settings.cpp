/*
 * Looks up the suite's settings through the runner's process settings on every call, keeping no
 * copy, and returns nothing where a setting gives no usable value. Directory settings share one
 * helper, so they treat empty values alike.
 */
#include "tests/golden_live/suite_settings.hpp"

#include "text/path_text.hpp"

namespace golden_live {

// An empty value is passed on as given, unlike in the other readers.
std::optional<std::string> configured_tool_path() {
  return runner::process_settings().text(kLarkBinarySetting);
}

namespace {

// Reads raw bytes instead of text, so a directory name need not be valid UTF-8.
std::optional<std::filesystem::path> directory_named_by(const runner::SettingSpec& setting) {
  std::optional<std::string> directory = runner::process_settings().bytes(setting);
  if (!directory || directory->empty()) return std::nullopt;
  return text::path_from_text(*directory);
}

}  // namespace

std::optional<std::filesystem::path> configured_driver_temp_dir() {
  return directory_named_by(kDriverTempDirSetting);
}

std::optional<std::filesystem::path> configured_tmpdir() {
  return directory_named_by(kTempDirSetting);
}

// An empty TMP also falls through to TEMP.
std::optional<std::filesystem::path> configured_windows_temp() {
  if (auto tmp = directory_named_by(kWindowsTempSetting)) return tmp;
  return directory_named_by(kWindowsTempFallbackSetting);
}

std::optional<std::filesystem::path> configured_golden_root() {
  return directory_named_by(kGoldenRootSetting);
}

std::optional<std::filesystem::path> configured_pending_dir() {
  return directory_named_by(kPendingDirSetting);
}

std::optional<std::string> configured_runfiles_setting(const runner::SettingSpec& setting) {
  std::optional<std::string> value = runner::process_settings().text(setting);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

}  // namespace golden_live
