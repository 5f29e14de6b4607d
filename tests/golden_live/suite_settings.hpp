#pragma once
/// Every environment variable the suite itself reads, each with its meaning
/// and what a bad value gets, and their readers. They are read through the
/// runner's settings seam (runner/settings.hpp), so a test replaces them
/// with `runner::ScopedProcessSettings` instead of changing the environment.
/// The runner's own settings are listed there.

#include <filesystem>
#include <optional>
#include <string>

#include "runner/settings.hpp"

namespace golden_live {

// clang-format off
inline constexpr runner::SettingSpec kLarkBinarySetting{"LARK_BINARY", "the path of the tool under test, used as given (even empty)", "unset or not valid UTF-8: the path fixed when the suite was built"};
inline constexpr runner::SettingSpec kTempDirSetting{"TMPDIR", "the directory sandbox homes are made in; a relative path is taken from the working directory", "unset or empty: /tmp"};
inline constexpr runner::SettingSpec kToolTimeoutSetting{"GOLDEN_LIVE_TOOL_TIMEOUT", "the longest one run of the tool may take, in seconds (\"2\", \"0.5\"); the run is then ended and the case fails", "unset or empty: no limit; not a positive number of at most 1000000, or not valid UTF-8: the suite stops with an error line"};
inline constexpr runner::SettingSpec kGoldenRootSetting{"GOLDEN_LIVE_ROOT", "the directory holding tests/golden/live, in place of the project root fixed when the suite was built", "unset or empty: the project root fixed when the suite was built"};
inline constexpr runner::SettingSpec kGoldenUpdateSetting{"GOLDEN_LIVE_UPDATE", "\"1\": the golden cases rewrite golden files that differ from what the tool did, and the run lists them", "unset, empty or \"0\": no rewriting; any other value, or \"1\" under CI=true: the suite stops with an error line, status 101"};
inline constexpr runner::SettingSpec kCiSetting{"CI", "\"true\" on a CI machine: GOLDEN_LIVE_UPDATE is refused there", "any other value: not a CI machine"};
// clang-format on

/// The tool path LARK_BINARY gives, if it gives one.
std::optional<std::string> configured_tool_path();

/// The directory TMPDIR names, if it names one.
std::optional<std::filesystem::path> configured_temp_dir();

}  // namespace golden_live
