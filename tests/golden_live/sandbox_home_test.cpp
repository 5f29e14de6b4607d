/*
 * Checks how a sandbox home is named, filled, created and released, working on real directories
 * inside a scoped temporary one. The tests that go through `sandbox_home()` first install process
 * settings that point the sandbox base at that directory, so the settings must be in place before
 * the home is made. The `create_unique_dir` tests pass the base directly and control the draws
 * with their own `NameSource`. Homes are declared after the directory and settings they depend on,
 * or in an inner block, so their release runs first and can be looked at.
 */
#include "tests/golden_live/sandbox_home.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "runner/settings.hpp"
#include "tests/golden_live/sandbox_system.hpp"
#include "tests/golden_live/testing_support.hpp"
#include "text/path_text.hpp"

namespace golden_live {
namespace {

using test_support::entries_of;
using test_support::kSandboxBaseSetting;
using test_support::ScopedTempDir;

// Hands out the names it was given, then falls back to random ones; counts
// the reseeds asked of it.
class ScriptedNames final : public NameSource {
 public:
  explicit ScriptedNames(std::deque<std::string> names) : names_(std::move(names)) {}
  // Counts the draw before choosing the name, so `drawn_` already includes the name being handed
  // out when a reseed follows it.
  std::string next_name() override {
    ++drawn_;
    // With the script used up, random names let a search still end, so a test scripts only the
    // draws it cares about.
    if (names_.empty()) return random_.next_name();
    std::string name = names_.front();
    names_.pop_front();
    return name;
  }
  // Stores the draw count rather than a bare tally: a reseed between the third and fourth draw is
  // recorded as 3.
  void reseed() override { reseeded_at_.push_back(drawn_); }

  int drawn_ = 0;
  std::vector<int> reseeded_at_;

 private:
  std::deque<std::string> names_;
  RandomNames random_;
};

// Always the same name.
class StuckNames final : public NameSource {
 public:
  // Once a directory of this name exists in the base, each draw collides.
  std::string next_name() override { return ".tmpSAME00"; }
  // Does nothing, so a reseed cannot end the run of collisions and only the attempt limit can.
  void reseed() override {}
};

// Ten characters are the four of ".tmp" and six drawn ones. The size is tested first, which keeps
// `begin() + 4` in range, and the explicit ranges keep the answer independent of the locale.
bool is_sandbox_name(const std::string& name) {
  if (name.size() != 10 || !name.starts_with(".tmp")) return false;
  return std::all_of(name.begin() + 4, name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

TEST(SandboxHome, IsAFreshDirectoryInTheTempDirHoldingOnlyTheSettingsFile) {
  const ScopedTempDir temp;
  const runner::ScopedProcessSettings settings(runner::fixed_settings(
      {{kSandboxBaseSetting, text::path_text(temp.path())}, {"LARK_BINARY", "/build/lark"}}));
  // Copied out of the home because the path is still needed after the block has destroyed it.
  std::filesystem::path kept;
  {
    const SandboxHome home = sandbox_home();
    kept = home.path();
    EXPECT_EQ(home.path().parent_path(), temp.path());
    EXPECT_TRUE(is_sandbox_name(text::path_text(home.path().filename()))) << home.path();
    EXPECT_EQ(entries_of(home.path()), std::vector<std::string>{".claude"});
    EXPECT_EQ(entries_of(home.path() / ".claude"), std::vector<std::string>{"settings.json"});
    std::error_code error;
    EXPECT_EQ(read_bytes(home.path() / ".claude/settings.json", error),
              R"({"env":{"LARK":"/build/lark","LIVE":"/build/lark live"},"hooks":{}})");
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
  // The base must be empty too, which shows that nothing was left beside the home either.
  EXPECT_TRUE(entries_of(temp.path()).empty());
}

TEST(SandboxHome, ARelativeTempDirIsMadeAbsolute) {
  const ScopedTempDir temp;
  const std::filesystem::path relative = std::filesystem::relative(temp.path());
  // `relative` answers an empty path when no relative form exists, as between two Windows drives.
  if (relative.empty()) GTEST_SKIP() << "the temporary directory is on another drive";
  ASSERT_TRUE(relative.is_relative());
  const runner::ScopedProcessSettings tmpdir(
      runner::fixed_settings({{kSandboxBaseSetting, text::path_text(relative)}}));
  const SandboxHome home = sandbox_home();
  EXPECT_TRUE(home.path().is_absolute());
  // Compares the directories themselves, not their spelling, since an absolute path built from a
  // relative one may still hold ".." parts.
  EXPECT_TRUE(std::filesystem::equivalent(home.path().parent_path(), temp.path()));
}

TEST(SandboxHome, ManyHomesGetDistinctNames) {
  const ScopedTempDir temp;
  const runner::ScopedProcessSettings tmpdir(
      runner::fixed_settings({{kSandboxBaseSetting, text::path_text(temp.path())}}));
  // Keeps all the homes alive together, so their directories coexist. When the vector grows it
  // moves them, and a moved-from home must not delete the directory its successor now owns.
  std::vector<SandboxHome> homes;
  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    homes.push_back(sandbox_home());
    names.insert(text::path_text(homes.back().path().filename()));
  }
  EXPECT_EQ(names.size(), 50u);
}

TEST(SettingsText, RewritesBackslashesAndEscapesWhatWouldBreakTheJson) {
  const struct {
    std::string_view tool;
    std::string_view expected;
  } table[] = {
      {"/usr/local/bin/lark",
       R"({"env":{"LARK":"/usr/local/bin/lark","LIVE":"/usr/local/bin/lark live"},"hooks":{}})"},
      {"C:\\build\\lark.exe",
       R"({"env":{"LARK":"C:/build/lark.exe","LIVE":"C:/build/lark.exe live"},"hooks":{}})"},
      {"", R"({"env":{"LARK":"","LIVE":" live"},"hooks":{}})"},
      {"/o'dd $path/l\xC3\xA4rk",
       "{\"env\":{\"LARK\":\"/o'dd $path/l\xC3\xA4rk\",\"LIVE\":\"/o'dd $path/l\xC3\xA4rk "
       "live\"},\"hooks\":{}}"},
      {"/a\"b", R"({"env":{"LARK":"/a\"b","LIVE":"/a\"b live"},"hooks":{}})"},
      {"/a\nb\x01", R"({"env":{"LARK":"/a\nb\u0001","LIVE":"/a\nb\u0001 live"},"hooks":{}})"},
  };
  for (const auto& row : table) EXPECT_EQ(settings_text(row.tool), row.expected) << row.tool;
}

// Draws one to three hit the directories made here, the reseed comes at a count of 3, and the
// fourth draw is free.
TEST(CreateUniqueDir, ATakenNameIsDrawnAgainAndTheGeneratorReseededBeforeTheFourthDraw) {
  const ScopedTempDir temp;
  for (const char* taken : {".tmpAAAAAA", ".tmpBBBBBB", ".tmpCCCCCC"}) {
    std::filesystem::create_directory(temp.path() / taken);
  }
  ScriptedNames names({".tmpAAAAAA", ".tmpBBBBBB", ".tmpCCCCCC", ".tmpDDDDDD"});
  // Starts out set, so the check below proves that success clears an old error.
  std::error_code error = std::make_error_code(std::errc::io_error);
  EXPECT_EQ(create_unique_dir(temp.path(), names, error), temp.path() / ".tmpDDDDDD");
  EXPECT_FALSE(error) << error.message();
  EXPECT_EQ(names.reseeded_at_, std::vector<int>{3});

  // One collision only: the second draw is free, well before the point where a reseed is due.
  ScriptedNames first_free({".tmpAAAAAA", ".tmpEEEEEE"});
  EXPECT_EQ(create_unique_dir(temp.path(), first_free, error), temp.path() / ".tmpEEEEEE");
  EXPECT_FALSE(error) << error.message();
  EXPECT_TRUE(first_free.reseeded_at_.empty());
}

// The single name is taken beforehand, so all `kMaxNameAttempts` draws fail. The answer is then an
// empty path with `name_taken_error()`, which the description words as a `Custom` error rather
// than an `Os` one with a code.
TEST(CreateUniqueDir, GivesUpAfterAllAttemptsNamingTheBase) {
  const ScopedTempDir temp;
  std::filesystem::create_directory(temp.path() / ".tmpSAME00");
  StuckNames names;
  std::error_code error;
  EXPECT_EQ(create_unique_dir(temp.path(), names, error), std::filesystem::path());
  EXPECT_EQ(error, name_taken_error());
  EXPECT_EQ(
      sandbox_failure_description(temp.path(), error),
      "PathError { path: " + runner::debug_description(text::path_text(temp.path())) +
          ", err: Custom { kind: AlreadyExists, error: \"too many temporary files exist\" } }");
}

// The parent of a sandbox is not created along with it, so an absent base makes the creation
// itself fail. Only the fixed parts around the code and the message are compared.
TEST(SandboxHomeCreation, AMissingTempDirFailsAsAnUnexpectedError) {
  const ScopedTempDir temp;
  const std::filesystem::path absent = temp.path() / "absent";
  const runner::ScopedProcessSettings tmpdir(
      runner::fixed_settings({{kSandboxBaseSetting, text::path_text(absent)}}));
  // The system's own code and message: 2 on POSIX, 3 (a missing path) on
  // Windows, NotFound both.
  const std::string expected = "a required result held an error: PathError { path: " +
                               runner::debug_description(text::path_text(absent)) +
                               ", err: Os { code: ";
  const std::string message = test_support::failure_of([] { sandbox_home(); });
  EXPECT_TRUE(message.starts_with(expected)) << message;
  EXPECT_NE(message.find(", kind: NotFound, message: \""), std::string::npos) << message;
  EXPECT_TRUE(message.ends_with("\" } }")) << message;
}

// The links sit at the top, deep in a subdirectory, and on a single file, so the removal meets
// both directory and file links at different depths. Each must go as a link, leaving its target
// alone.
TEST(SandboxHomeRelease, RemovesTheTreeButNeverWhatALinkPointsTo) {
  const ScopedTempDir temp;
  const ScopedTempDir outside;
  // `write_bytes` answers a value that tests true on failure, hence the negated assertion.
  ASSERT_FALSE(write_bytes(outside.path() / "precious.txt", "keep me"));
  const runner::ScopedProcessSettings tmpdir(
      runner::fixed_settings({{kSandboxBaseSetting, text::path_text(temp.path())}}));
  std::filesystem::path kept;
  {
    const SandboxHome home = sandbox_home();
    kept = home.path();
    std::filesystem::create_directories(home.path() / ".qzt/deep");
    std::error_code error;
    std::filesystem::create_directory_symlink(outside.path(), home.path() / "link_to_outside",
                                              error);
    // The first link doubles as a probe for whether links can be made; the ones after it use the
    // throwing overloads. Skipping here still releases the home on the way out.
    if (error) GTEST_SKIP() << "links cannot be made here: " << error.message();
    std::filesystem::create_directory_symlink(outside.path(),
                                              home.path() / ".qzt/deep/nested_link");
    std::filesystem::create_symlink(outside.path() / "precious.txt", home.path() / "file_link");
  }
  // `symlink_status` does not follow links, so even a dangling link left at this path would count
  // as existing.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(kept)));
  EXPECT_EQ(entries_of(outside.path()), std::vector<std::string>{"precious.txt"});
  std::error_code error;
  EXPECT_EQ(read_bytes(outside.path() / "precious.txt", error), "keep me");
}

TEST(SandboxHomeRelease, AMovedFromHandleRemovesNothingAndTheNewOwnerRemovesAll) {
  const ScopedTempDir temp;
  const runner::ScopedProcessSettings tmpdir(
      runner::fixed_settings({{kSandboxBaseSetting, text::path_text(temp.path())}}));
  // An optional outlives the block below and can be emptied at a chosen moment, which separates
  // the end of the moved-from handle from the end of the owner.
  std::optional<SandboxHome> owner;
  std::filesystem::path path;
  {
    SandboxHome first = sandbox_home();
    path = first.path();
    owner.emplace(std::move(first));
  }
  // `first` has been destroyed by now, and the directory must still stand.
  EXPECT_TRUE(std::filesystem::is_directory(path));
  owner.reset();
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace golden_live
