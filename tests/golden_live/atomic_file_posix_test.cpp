// Replacing a golden file on POSIX: the new file has the mode of a new
// file whatever the old one had, a link is replaced and its target left
// alone.

#include <gtest/gtest.h>
#include <sys/stat.h>  // stat, chmod

#include "tests/golden_live/atomic_file.hpp"
#include "tests/golden_live/fixture_files.hpp"
#include "tests/golden_live/testing_support.hpp"

namespace golden_live {
namespace {

using test_support::content_of;
using test_support::entries_of;
using test_support::ScopedTempDir;

mode_t permissions_of(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Sets the umask while alive; tests run on one thread.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t old_;
};

TEST(ReplaceFileAtomicallyOnPosix, WritesANewFileWithOrdinaryPermissionsAndNoLeftovers) {
  const ScopedTempDir dir;
  const ScopedUmask umask(022);
  const auto path = dir.path() / "list_empty.stdout";
  ASSERT_FALSE(replace_file_atomically(path, "0 online live agents\n"));
  EXPECT_EQ(content_of(path), "0 online live agents\n");
  EXPECT_EQ(permissions_of(path), 0644u);
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"list_empty.stdout"});
}

// Whatever the old file was (setuid, setgid, sticky, private, or a link to
// any of these), the new one has the mode of a new file; a link's target is
// left as it was.
TEST(ReplaceFileAtomicallyOnPosix, ReplacesTheWholeFileWithAnOrdinaryOne) {
  struct Row {
    mode_t old_mode;
    bool through_link;
    mode_t umask;
    mode_t new_mode;
  };
  const Row rows[] = {
      {0600, false, 022, 0644},  {0755, false, 022, 0644},  {04755, false, 022, 0644},
      {02755, false, 022, 0644}, {01755, false, 022, 0644}, {04755, true, 022, 0644},
      {06777, true, 022, 0644},  {0644, false, 077, 0600},  {04755, true, 027, 0640},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("mode " + std::to_string(row.old_mode) + (row.through_link ? " via a link" : "") +
                 ", umask " + std::to_string(row.umask) + " (decimal)");
    const ScopedTempDir dir;
    const auto path = dir.path() / "list_empty.exitcode";
    const auto target = dir.path() / "target";
    ASSERT_FALSE(
        write_bytes(row.through_link ? target : path, "0\nand a much longer old content\n"));
    ASSERT_EQ(::chmod((row.through_link ? target : path).c_str(), row.old_mode), 0);
    if (row.through_link) std::filesystem::create_symlink(target, path);
    {
      const ScopedUmask umask(row.umask);
      ASSERT_FALSE(replace_file_atomically(path, "1\n"));
    }
    EXPECT_EQ(content_of(path), "1\n");
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(permissions_of(path), row.new_mode);
    if (row.through_link) {
      EXPECT_EQ(permissions_of(target), row.old_mode);
      EXPECT_EQ(content_of(target), "0\nand a much longer old content\n");
    }
  }
}

// A replacement killed between making its temporary file and the rename
// leaves the file; the next update finds it by its name, and only it.
TEST(ReplaceFileAtomicallyOnPosix, LeftoversAreOnlyRegularFilesNeverALinksTarget) {
  const ScopedTempDir dir;
  const ScopedTempDir outside;
  for (const char* name : {"list_empty.stdout.tmpAb3XyZ", "context_save.exitcode.tmp0Q9zzz",
                           "list_empty.stdout", "notes.txt.tmpAb3XyZ", "list_empty.stdout.tmpAb"}) {
    ASSERT_FALSE(write_bytes(dir.path() / name, "x"));
  }
  std::filesystem::create_directory(dir.path() / "kept.stdout.tmpDIRDIR");
  ASSERT_FALSE(write_bytes(outside.path() / "precious", "keep"));
  std::filesystem::create_symlink(outside.path() / "precious",
                                  dir.path() / "link.stdout.tmpLINKED");
  const auto removed = remove_leftover_temporary_files(dir.path(), [](std::string_view name) {
    return name.ends_with(".stdout") || name.ends_with(".exitcode");
  });
  EXPECT_EQ(removed.size(), 2u);
  EXPECT_EQ(entries_of(dir.path()),
            (std::vector<std::string>{"kept.stdout.tmpDIRDIR", "link.stdout.tmpLINKED",
                                      "list_empty.stdout", "list_empty.stdout.tmpAb",
                                      "notes.txt.tmpAb3XyZ"}));
  EXPECT_EQ(content_of(outside.path() / "precious"), "keep");
}

TEST(ReplaceFileAtomicallyOnPosix, ADirectoryInTheFilesPlaceFailsAsADirectory) {
  const ScopedTempDir dir;
  std::filesystem::create_directory(dir.path() / "golden");
  EXPECT_EQ(replace_file_atomically(dir.path() / "golden", "x"), std::errc::is_a_directory);
}

}  // namespace
}  // namespace golden_live
