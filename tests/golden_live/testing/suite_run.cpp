/*
 * Runs the suite executable as a child process in a controlled environment and hands back its
 * status and both output streams. The child inherits the caller's variables except the settings,
 * gets a fresh temporary directory, and then the settings the test asks for. A failed start or a
 * leftover sandbox is recorded as a test failure, and the result is still returned.
 */
#include "tests/golden_live/testing/suite_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "child_process/capture.hpp"
#include "tests/golden_live/testing_support.hpp"
#include "text/path_text.hpp"

namespace golden_live::test_support {
namespace {

// The settings the runner and the suite read, by family or by name.
constexpr std::array<std::string_view, 3> kSettingFamilies = {"RUNNER_", "GOLDEN_LIVE_", "TEST_"};
// TESTBRIDGE_TEST_ONLY has to be listed because the prefix "TEST_" does not match it.
constexpr std::array<std::string_view, 5> kSettingNames = {
    "XML_OUTPUT_FILE", "TESTBRIDGE_TEST_ONLY", "RUNFILES_MANIFEST_FILE", "LARK_BINARY", "CI"};
// Where the platform finds its temporary directory.
constexpr std::array<std::string_view, 3> kTempDirNames = {"TMPDIR", "TMP", "TEMP"};

// The name of an environment entry "NAME=value". A name is never empty:
// Windows keeps hidden variables such as "=C:".
std::string_view name_of(const std::string& entry) {
  // Searching from index 1 skips a leading equals sign: "=C:=C:\dir" gives "=C:". The view points
  // into `entry`, which must outlive it.
  return std::string_view(entry).substr(0, entry.find('=', 1));
}

// Families match by case-sensitive prefix, while full names go through the platform's own
// comparison of variable names.
bool is_setting(std::string_view name) {
  const auto named = [&](std::string_view setting) {
    return child_process::same_variable_name(name, setting);
  };
  return std::ranges::any_of(kSettingFamilies,
                             [&](std::string_view family) { return name.starts_with(family); }) ||
         std::ranges::any_of(kSettingNames, named) || std::ranges::any_of(kTempDirNames, named);
}

// The order matters: inherited settings are dropped, the temporary directory is set, and
// `settings` come last so that a test can override even TMPDIR.
std::vector<std::string> suite_environment(const std::filesystem::path& temp_dir,
                                           const Settings& settings) {
  std::vector<std::string> environment;
  for (std::string& entry : child_process::inherited_environment()) {
    if (!is_setting(name_of(entry))) environment.push_back(std::move(entry));
  }
  for (std::string_view name : kTempDirNames)
    environment.push_back(std::string(name) + "=" + text::path_text(temp_dir));
  for (const auto& setting : settings) {
    // Removes an earlier entry of the same name, so the child never sees duplicates and the last
    // of repeated settings wins.
    std::erase_if(environment, [&](const std::string& entry) {
      return child_process::same_variable_name(name_of(entry), setting.first);
    });
    environment.push_back(setting.first + "=" + setting.second);
  }
  return environment;
}

}  // namespace

SuiteRun run_suite(const std::vector<std::string>& arguments, const Settings& settings,
                   const SuiteOptions& options) {
  const ScopedTempDir temp("golden_live_test");
  const std::string suite = text::path_text(
      options.suite.empty() ? built_program(GOLDEN_LIVE_EXECUTABLE) : options.suite);
  child_process::ChildSpec spec{.program = suite,
                                .environment = suite_environment(temp.path(), settings)};
  // With a wrapper {"a", "b"} the child is started as: a b suite arguments.
  if (!options.wrapper.empty()) {
    spec.program = options.wrapper.front();
    spec.args.assign(options.wrapper.begin() + 1, options.wrapper.end());
    spec.args.push_back(suite);
  }
  spec.args.insert(spec.args.end(), arguments.begin(), arguments.end());

  std::error_code error;
  const child_process::Captured captured =
      child_process::capture(spec, {.time_limit = options.time_limit}, error);
  EXPECT_FALSE(error) << spec.program << ": " << error.message();
  const std::vector<std::string> left = entries_of(temp.path());
  EXPECT_TRUE(left.empty()) << "a sandbox outlived the run: " << ::testing::PrintToString(left);
  // The directory is removed on return, so the path returned serves for comparison with the
  // output, not for opening.
  return {captured.wait_status, child_process::exit_code(captured.wait_status), captured.output,
          captured.errors, temp.path()};
}

}  // namespace golden_live::test_support
