#include "tests/golden_live/suite_location.hpp"

#include "tests/golden_live/build_config.hpp"
#include "tests/golden_live/executable_path.hpp"
#include "tests/golden_live/fixture_files.hpp"  // path_exists
#include "tests/golden_live/runfiles.hpp"
#include "tests/golden_live/suite_settings.hpp"
#include "text/path_text.hpp"

namespace golden_live {
namespace {

namespace fs = std::filesystem;

// The stand-in under a root: lark/ and the file name the build gives the
// tool (lark, lark.exe).
std::string stand_in() {
  return "lark/" + text::path_text(text::path_from_text(build_config::kDefaultToolPath).filename());
}

std::string root_setting_name() {
  return std::string(kGoldenRootSetting.name);
}

// An explicit root is the only place looked in: a wrong one is an error,
// not a reason to test against other golden files or another tool.
Location only_under_root(std::string_view what, const fs::path& root, std::string_view below_root) {
  const fs::path under_root = root / text::path_from_text(below_root);
  if (path_exists(under_root)) return {under_root, std::nullopt};
  return {under_root, "Failed to find " + std::string(what) + "; looked in " +
                          text::path_text(under_root) + " (" + root_setting_name() + ")"};
}

// Looks in the runfiles when the suite runs under Bazel, then at the
// built-in path.
Location runfile_or_built_in(std::string_view what, std::string_view below_root,
                             const fs::path& built_in) {
  const RunfilesEnvironment runfiles = runfiles_environment();
  if (!runfiles.any()) return {built_in, std::nullopt};
  if (auto found = find_runfile(below_root, runfiles)) return {*found, std::nullopt};
  if (path_exists(built_in)) return {built_in, std::nullopt};
  return {built_in, "Failed to find " + std::string(what) + "; looked in " +
                        runfile_places(below_root, runfiles) + ", " + text::path_text(built_in) +
                        " (built in)"};
}

}  // namespace

Location locate_golden_dir() {
  if (const std::optional<fs::path> root = configured_golden_root()) {
    return only_under_root("the golden directory", *root, kGoldenDirUnderRoot);
  }
  return runfile_or_built_in(
      "the golden directory", kGoldenDirUnderRoot,
      text::path_from_text(build_config::kProjectRoot) / text::path_from_text(kGoldenDirUnderRoot));
}

Location locate_tool() {
  if (std::optional<std::string> configured = configured_tool_path()) {
    // `$(rootpath ...)` is relative to the runfiles tree, which is only the
    // working directory until a case runs the tool somewhere else.
    const fs::path given = text::path_from_text(*configured);
    if (given.is_relative() && given.has_parent_path()) {
      const RunfilesEnvironment runfiles = runfiles_environment();
      if (runfiles.any()) {
        if (auto found = find_runfile(*configured, runfiles)) return {*found, std::nullopt};
      }
    }
    return {given, std::nullopt};
  }
  if (const std::optional<fs::path> root = configured_golden_root()) {
    return only_under_root("the stand-in tool", *root, stand_in());
  }
  return runfile_or_built_in("the stand-in tool", stand_in(), built_in_tool());
}

fs::path built_in_tool() {
  const fs::path fixed = text::path_from_text(build_config::kDefaultToolPath);
  if (!build_config::kDefaultToolBesideSuite) return fixed;
  std::error_code error;
  const fs::path self = running_executable(error);
  if (error) return fixed;
  return (self.parent_path() / fixed).lexically_normal();
}

}  // namespace golden_live
