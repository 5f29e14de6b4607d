#include "tests/golden_live/suite_settings.hpp"

namespace golden_live {

std::optional<std::string> configured_tool_path() {
  return runner::process_settings().text(kLarkBinarySetting);
}

std::optional<std::filesystem::path> configured_temp_dir() {
  std::optional<std::string> directory = runner::process_settings().bytes(kTempDirSetting);
  if (!directory || directory->empty()) return std::nullopt;
  return std::filesystem::path(std::move(*directory));
}

}  // namespace golden_live
