// Where a relocated suite finds its golden files and the stand-in: the
// setting, Bazel's runfiles tree and manifest, and the built-in paths.

#include "tests/golden_live/suite_location.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "runner/settings.hpp"
#include "tests/golden_live/build_config.hpp"
#include "tests/golden_live/testing_support.hpp"
#include "text/path_text.hpp"

namespace golden_live {
namespace {

namespace fs = std::filesystem;
using test_support::ScopedTempDir;
using Environment = std::map<std::string, std::string, std::less<>>;

// The suite sees exactly `environment` while alive, whatever the caller's
// environment holds.
struct ScopedEnvironment {
  // The map is taken by value and moved on, so a test may pass a braced list, or a named map that
  // it goes on changing for a later environment.
  explicit ScopedEnvironment(Environment environment)
      : settings(runner::fixed_settings(std::move(environment))) {}
  // The replacement lasts as long as this member, so tests give each ScopedEnvironment a name; an
  // unnamed temporary would be gone at the end of its own statement.
  runner::ScopedProcessSettings settings;
};

// The expected path spells the directory out instead of using kGoldenDirUnderRoot, so a change to
// that constant shows up as a failing comparison.
fs::path built_in_golden_dir() {
  return text::path_from_text(build_config::kProjectRoot) / "tests/golden/live";
}

// The stand-in as the runfiles hold it: lark/ and the tool's file name.
std::string stand_in() {
  // Taking the file name from built_in_tool() keeps the expectation right whatever the build calls
  // the executable; a built-in path ending in lark gives lark/lark.
  return "lark/" + text::path_text(built_in_tool().filename());
}

// An ofstream does not create directories, so the parents come first. The content is a filler: the
// tests here compare paths only.
void make_file(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "0\n";
}

// Neither the setting nor Bazel's variables unless a test sets them.
class SuiteLocation : public ::testing::Test {
 protected:
  // Set up before each test body, so a ScopedEnvironment made inside a test nests within this one
  // and is gone before it.
  ScopedEnvironment empty_{{}};
  ScopedTempDir temp_;
};

TEST_F(SuiteLocation, WithoutSettingsTheBuiltInPathsAreUsedUnchecked) {
  const Location golden = locate_golden_dir();
  EXPECT_EQ(golden.path, built_in_golden_dir());
  EXPECT_FALSE(golden.not_found);
  const Location tool = locate_tool();
  EXPECT_EQ(tool.path, built_in_tool());
  EXPECT_FALSE(tool.not_found);
}

TEST_F(SuiteLocation, TheRootSettingIsTheOnlyPlaceLookedInForGoldenFilesAndTheStandIn) {
  make_file(temp_.path() / "copy/tests/golden/live/list_empty.exitcode");
  make_file(temp_.path() / "copy" / stand_in());
  {
    // The inner block ends this setting before the second half of the test installs a root that
    // does not exist.
    const ScopedEnvironment root({{"GOLDEN_LIVE_ROOT", text::path_text(temp_.path() / "copy")}});
    const Location golden = locate_golden_dir();
    EXPECT_EQ(golden.path, temp_.path() / "copy/tests/golden/live");
    EXPECT_FALSE(golden.not_found);
    const Location tool = locate_tool();
    EXPECT_EQ(tool.path, temp_.path() / "copy" / stand_in());
    EXPECT_FALSE(tool.not_found);
  }
  // A wrong root fails even though the built-in directory and stand-in
  // exist, and under Bazel, whose runfiles hold both.
  ASSERT_TRUE(fs::exists(built_in_golden_dir()));
  ASSERT_TRUE(fs::exists(built_in_tool())) << "the build makes the stand-in before its tests";
  const fs::path tree = temp_.path() / "runfiles";
  make_file(tree / "golden_live/tests/golden/live/list_empty.exitcode");
  make_file(tree / "golden_live" / stand_in());
  const fs::path elsewhere = temp_.path() / "elsewhere";
  // The second round adds a runfiles tree that holds both files. The expected result stays the
  // same, which shows that a set root stops the search there.
  for (const bool under_bazel : {false, true}) {
    Environment environment{{"GOLDEN_LIVE_ROOT", text::path_text(elsewhere)}};
    if (under_bazel) {
      environment.insert(
          {{"TEST_SRCDIR", text::path_text(tree)}, {"TEST_WORKSPACE", "golden_live"}});
    }
    const ScopedEnvironment root(environment);
    // An empty optional never equals a string, so this needs a message, and its whole text must
    // match: a second place looked in would change it.
    EXPECT_EQ(locate_golden_dir().not_found, "Failed to find the golden directory; looked in " +
                                                 text::path_text(elsewhere / "tests/golden/live") +
                                                 " (GOLDEN_LIVE_ROOT)");
    EXPECT_EQ(locate_tool().not_found, "Failed to find the stand-in tool; looked in " +
                                           text::path_text(elsewhere / stand_in()) +
                                           " (GOLDEN_LIVE_ROOT)");
  }
}

TEST_F(SuiteLocation, UnderBazelTheRunfilesTreeComesBeforeTheBuiltInPaths) {
  const fs::path tree = temp_.path() / "runfiles";
  // The runfiles path is TEST_SRCDIR, then TEST_WORKSPACE, then the path under the project root.
  make_file(tree / "golden_live/tests/golden/live/list_empty.exitcode");
  make_file(tree / "golden_live" / stand_in());
  Environment bazel{{"TEST_SRCDIR", text::path_text(tree)}, {"TEST_WORKSPACE", "golden_live"}};
  {
    const ScopedEnvironment environment(bazel);
    EXPECT_EQ(locate_golden_dir().path, tree / "golden_live/tests/golden/live");
    EXPECT_EQ(locate_tool().path, tree / "golden_live" / stand_in());
  }
  // `$(rootpath //lark)` is relative to the tree; the cases run the tool
  // from other directories.
  bazel.emplace("LARK_BINARY", stand_in());
  const ScopedEnvironment environment(bazel);
  // The relative lark/lark must come back as runfiles/golden_live/lark/lark under the temporary
  // directory, a path that holds from whatever directory a case runs the tool in.
  EXPECT_EQ(locate_tool().path, tree / "golden_live" / stand_in());
}

TEST_F(SuiteLocation, AManifestAloneFindsFilesAndTheDirectoryHoldingThem) {
  // The real tool lies in bin/ and not in lark/, so only the manifest's mapping can lead to it.
  const fs::path real = temp_.path() / "real";
  make_file(real / "tests/golden/live/list_empty.exitcode");
  make_file(real / "bin/lark");
  const fs::path manifest = temp_.path() / "MANIFEST";
  // Each manifest line is the runfiles path, a space and the real path.
  std::ofstream(manifest) << "golden_live/" << stand_in() << " "
                          << text::path_text(real / "bin/lark") << "\n"
                          << "golden_live/tests/golden/live/list_empty.exitcode "
                          << text::path_text(real / "tests/golden/live/list_empty.exitcode")
                          << "\n";
  const ScopedEnvironment environment(
      {{"RUNFILES_MANIFEST_FILE", text::path_text(manifest)}, {"TEST_WORKSPACE", "golden_live"}});
  // The manifest names a file, not its directory, so the expected directory is the one holding
  // that file's real path.
  EXPECT_EQ(locate_golden_dir().path, real / "tests/golden/live");
  EXPECT_EQ(locate_tool().path, real / "bin/lark");
}

TEST_F(SuiteLocation, AGivenToolPathIsKeptOutsideBazel) {
  for (const char* given : {"lark/lark", "/opt/lark", ""}) {
    const ScopedEnvironment tool(Environment{{"LARK_BINARY", given}});
    // The text comes back as a path with nothing looked up: lark/lark stays relative here, while
    // the runfiles test above expects it inside the tree.
    EXPECT_EQ(locate_tool().path, text::path_from_text(given));
  }
}

}  // namespace
}  // namespace golden_live
