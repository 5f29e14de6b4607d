// Removing a sandbox tree on Windows: read-only files and directories the
// tool left go too, links (junctions among them) are removed as links,
// never followed out of the tree, and a file another process holds keeps its
// sandbox, which is named.

#include <gtest/gtest.h>
#include <windows.h>

#include "child_process/unique_handle.hpp"
#include "tests/golden_live/sandbox_home.hpp"
#include "tests/golden_live/testing_support.hpp"
#include "tests/golden_live/tree_removal.hpp"

namespace golden_live {
namespace {

using test_support::entries_of;
using test_support::ScopedTempDir;
using test_support::test_environment;

void add_attributes(const std::filesystem::path& path, DWORD added) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path;
  ASSERT_TRUE(::SetFileAttributesW(path.c_str(), attributes | added)) << path;
}

TEST(RemoveTreeOnWindows, RemovesReadOnlyHiddenAndSystemFilesAndDirectories) {
  const ScopedTempDir temp;
  const std::filesystem::path tree = temp.path() / "tree";
  std::filesystem::create_directories(tree / "inner" / "locked");
  ASSERT_FALSE(write_bytes(tree / "inner" / "read_only", "content"));
  ASSERT_FALSE(write_bytes(tree / "inner" / "locked" / "hidden", "content"));
  ASSERT_FALSE(write_bytes(tree / "system", "content"));
  add_attributes(tree / "inner" / "read_only", FILE_ATTRIBUTE_READONLY);
  add_attributes(tree / "inner" / "locked" / "hidden",
                 FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  add_attributes(tree / "system", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM);
  add_attributes(tree / "inner" / "locked", FILE_ATTRIBUTE_READONLY);
  add_attributes(tree / "inner", FILE_ATTRIBUTE_READONLY);
  add_attributes(tree, FILE_ATTRIBUTE_READONLY);

  EXPECT_FALSE(remove_tree(tree).has_value());

  EXPECT_TRUE(entries_of(temp.path()).empty());
}

TEST(RemoveTreeOnWindows, RemovesLinksAsLinksAndLeavesWhatTheyPointToAlone) {
  const ScopedTempDir temp;
  const ScopedTempDir outside;
  ASSERT_FALSE(write_bytes(outside.path() / "precious", "keep"));
  const std::filesystem::path tree = temp.path() / "tree";
  std::filesystem::create_directories(tree / "sub");
  std::error_code error;
  std::filesystem::create_directory_symlink(outside.path(), tree / "sub" / "to_outside", error);
  if (error) GTEST_SKIP() << "links cannot be made here: " << error.message();
  std::filesystem::create_symlink(outside.path() / "precious", tree / "to_file", error);
  ASSERT_FALSE(error) << error.message();
  // Read-only only now: a skipped run leaves a file its clean-up can remove.
  add_attributes(outside.path() / "precious", FILE_ATTRIBUTE_READONLY);

  EXPECT_FALSE(remove_tree(tree).has_value());

  EXPECT_TRUE(entries_of(temp.path()).empty());
  EXPECT_EQ(entries_of(outside.path()), std::vector<std::string>{"precious"});
  EXPECT_TRUE(::GetFileAttributesW((outside.path() / "precious").c_str()) &
              FILE_ATTRIBUTE_READONLY);
  ::SetFileAttributesW((outside.path() / "precious").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Under wine a symbolic link made on the Unix side opens as what it points
// to and looks like a plain file or directory (or is marked a reparse point
// that still opens as the target): deleting through it would delete the
// target. Such links are left, and named; nothing outside the tree goes.
// Windows cannot make such a link, and wine cannot make one from here, so
// the links are made by the test's driver, a shell under ctest
// (tests/CMakeLists.txt), which names the tree in UNIX_LINK_TREE:
//   <tree>/tree/flink -> <tree>/outside/precious
//   <tree>/tree/sub/dlink -> <tree>/outside/odir (which holds "inner")
TEST(RemoveTreeOnWindows, NeverDeletesThroughALinkMadeOnTheUnixSide) {
  const std::optional<std::string> made = test_environment("UNIX_LINK_TREE");
  if (!made) GTEST_SKIP() << "UNIX_LINK_TREE is set only by the wine test that makes the links";
  const std::filesystem::path root = text::path_from_text(*made);
  ASSERT_TRUE(std::filesystem::exists(root / "outside" / "precious")) << root;

  const std::optional<RemovalFailure> failure = remove_tree(root / "tree");

  ASSERT_TRUE(failure.has_value());
  // ERROR_STOPPED_ON_SYMLINK, which MinGW's headers lack.
  EXPECT_EQ(failure->error, std::error_code(681, std::system_category()));
  std::error_code error;
  EXPECT_EQ(read_bytes(root / "outside" / "precious", error), "keep\n");
  EXPECT_EQ(read_bytes(root / "outside" / "odir" / "inner", error), "inner\n");
  EXPECT_FALSE(std::filesystem::exists(root / "tree" / "plain")) << "the rest of the tree goes";
}

// A file opened without FILE_SHARE_DELETE, as a tool still running or a
// virus scanner may hold one: nobody can delete it while the handle lives.
child_process::UniqueHandle hold_without_deletion(const std::filesystem::path& path) {
  return child_process::UniqueHandle(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                   nullptr, OPEN_EXISTING, 0, nullptr));
}

TEST(RemoveTreeOnWindows, NamesAFileItCannotRemove) {
  const ScopedTempDir temp;
  const std::filesystem::path tree = temp.path() / "tree";
  std::filesystem::create_directories(tree / "inner");
  ASSERT_FALSE(write_bytes(tree / "inner" / "loose", "x"));
  ASSERT_FALSE(write_bytes(tree / "inner" / "held", "x"));
  child_process::UniqueHandle held = hold_without_deletion(tree / "inner" / "held");
  ASSERT_TRUE(held.valid());

  const std::optional<RemovalFailure> failure = remove_tree(tree);

  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->entry, (tree / "inner" / "held").lexically_normal().make_preferred());
  EXPECT_EQ(failure->error, std::error_code(ERROR_SHARING_VIOLATION, std::system_category()));
  EXPECT_EQ(entries_of(tree / "inner"), std::vector<std::string>{"held"});
  held.reset();
  EXPECT_FALSE(remove_tree(tree).has_value());
}

TEST(SandboxHomeReleaseOnWindows, NamesASandboxItCannotRemoveOnStandardError) {
  const ScopedTempDir temp;
  const std::filesystem::path home = temp.path() / ".tmpSTUCK0";
  std::filesystem::create_directories(home);
  ASSERT_FALSE(write_bytes(home / "held", "x"));
  child_process::UniqueHandle held = hold_without_deletion(home / "held");
  ASSERT_TRUE(held.valid());

  ::testing::internal::CaptureStderr();
  { const SandboxHome released(home); }
  const std::string errors = ::testing::internal::GetCapturedStderr();

  const std::string prefix =
      "warning: the sandbox home " + text::path_text(home) +
      " is left behind: " + text::path_text((home / "held").lexically_normal().make_preferred()) +
      ": Os { code: 32, kind: ";
  EXPECT_TRUE(errors.starts_with(prefix)) << errors;
  EXPECT_TRUE(errors.ends_with(" }\n")) << errors;
  held.reset();
  EXPECT_FALSE(remove_tree(home).has_value());
}

}  // namespace
}  // namespace golden_live
