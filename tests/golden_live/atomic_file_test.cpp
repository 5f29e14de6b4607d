// Replacing a golden file: all or nothing, nothing left beside it, its
// permissions kept.

#include "tests/golden_live/atomic_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>  // stat, chmod
#include <unistd.h>    // link

#include "tests/golden_live/fixture_files.hpp"
#include "tests/golden_live/testing_support.hpp"

namespace golden_live {
namespace {

using test_support::entries_of;
using test_support::ScopedTempDir;

std::string content_of(const std::filesystem::path& path) {
  std::error_code error;
  std::string bytes = read_bytes(path, error);
  EXPECT_FALSE(error) << path << ": " << error.message();
  return bytes;
}

mode_t permissions_of(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

TEST(ReplaceFileAtomically, WritesANewFileWithOrdinaryPermissionsAndNoLeftovers) {
  const ScopedTempDir dir;
  const auto path = dir.path() / "list_empty.stdout";
  ASSERT_FALSE(replace_file_atomically(path, "0 online live agents\n"));
  EXPECT_EQ(content_of(path), "0 online live agents\n");
  EXPECT_EQ(permissions_of(path), 0644u);
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"list_empty.stdout"});
}

TEST(ReplaceFileAtomically, ReplacesTheWholeFileAndKeepsItsPermissions) {
  for (const mode_t mode : {0600u, 0644u, 0755u}) {
    const ScopedTempDir dir;
    const auto path = dir.path() / "list_empty.exitcode";
    ASSERT_FALSE(write_bytes(path, "0\nand a much longer old content\n"));
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    ASSERT_FALSE(replace_file_atomically(path, "1\n"));
    EXPECT_EQ(content_of(path), "1\n");
    EXPECT_EQ(permissions_of(path), mode);
    EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"list_empty.exitcode"});
  }
}

// The old file is never written in place: a second name for it still reads
// the old content, as a reader that opened it before would.
TEST(ReplaceFileAtomically, RenamesAFreshFileOverTheOldOne) {
  const ScopedTempDir dir;
  const auto path = dir.path() / "golden";
  const auto other_name = dir.path() / "old";
  ASSERT_FALSE(write_bytes(path, "old\n"));
  ASSERT_EQ(::link(path.c_str(), other_name.c_str()), 0);
  ASSERT_FALSE(replace_file_atomically(path, "new\n"));
  EXPECT_EQ(content_of(path), "new\n");
  EXPECT_EQ(content_of(other_name), "old\n");
}

TEST(ReplaceFileAtomically, AFailureLeavesEverythingAsItWas) {
  const ScopedTempDir dir;
  // No directory to write into.
  EXPECT_EQ(replace_file_atomically(dir.path() / "missing" / "golden", "x"),
            std::errc::no_such_file_or_directory);
  // A directory in the file's place: the rename fails after the temporary
  // file was written, which must go again.
  std::filesystem::create_directory(dir.path() / "golden");
  EXPECT_EQ(replace_file_atomically(dir.path() / "golden", "x"), std::errc::is_a_directory);
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"golden"});
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "golden"));
}

}  // namespace
}  // namespace golden_live
