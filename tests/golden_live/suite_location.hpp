#pragma once
/// Where the suite finds its golden files, and the stand-in tool when
/// LARK_BINARY names none, so that the suite binary can run away from the
/// tree it was built in: only under a root named by GOLDEN_LIVE_ROOT when it
/// is set; else in Bazel's runfiles, then at the paths fixed when the suite
/// was built. The settings are listed in tests/golden_live/suite_settings.hpp.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace golden_live {

/// Where the golden files lie under the project root.
inline constexpr std::string_view kGoldenDirUnderRoot = "tests/golden/live";

/// The place to use, and when a relocation setting pointed elsewhere and
/// nothing was there, the message that names every place looked in.
/// Without GOLDEN_LIVE_ROOT and outside Bazel there is never a message: the
/// built-in path is used as it is.
struct Location {
  std::filesystem::path path;
  std::optional<std::string> not_found;
};

/// `tests/golden/live` under GOLDEN_LIVE_ROOT when it is set (and nowhere
/// else), else in the runfiles, else under the built-in project root.
Location locate_golden_dir();

/// The tool: LARK_BINARY when it is set and valid UTF-8 (under Bazel a
/// relative path is found in the runfiles, as `$(rootpath)` gives it);
/// otherwise the stand-in `lark/lark` under GOLDEN_LIVE_ROOT when it is set
/// (and nowhere else), else in the runfiles, else the built-in default.
Location locate_tool();

/// The built-in default tool: the path fixed when the suite was built, or
/// where a cross build fixed it relative to the running executable, that
/// path beside it.
std::filesystem::path built_in_tool();

}  // namespace golden_live
