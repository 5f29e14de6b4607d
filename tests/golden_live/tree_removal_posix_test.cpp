// Removing a tree on POSIX: directories a plain user may not write into,
// the modes of what a link points to left alone, and an immutable file that
// keeps its sandbox.

#include <fcntl.h>  // open
#include <grp.h>    // setgroups
#include <gtest/gtest.h>
#include <linux/fs.h>   // FS_IOC_SETFLAGS, FS_IMMUTABLE_FL
#include <sys/ioctl.h>  // ioctl
#include <sys/stat.h>   // chmod, mkdir
#include <sys/wait.h>   // waitpid
#include <unistd.h>     // fork, setuid

#include <cstdlib>
#include <cstring>  // std::strerror
#include <functional>
#include <string>

#include "child_process/unique_handle.hpp"
#include "test_support/row_name.hpp"
#include "tests/golden_live/sandbox_home.hpp"
#include "tests/golden_live/testing_support.hpp"
#include "tests/golden_live/tree_removal.hpp"

namespace golden_live {
namespace {

using test_support::entries_of;
using test_support::ScopedTempDir;

constexpr uid_t kNobody = 65534;
constexpr int kCannotDropRoot = 77;

// Runs `body` in a child process as a plain user, and answers its exit code.
// Root may write into any directory whatever its mode, so only a plain user
// shows whether removal restores the permissions it needs. Run as root, the
// child becomes `nobody` (uid and gid 65534) after `owned` is given to it.
int run_as_plain_user(const std::filesystem::path& owned, const std::function<int()>& body) {
  const bool root = ::geteuid() == 0;
  if (root && ::chown(owned.c_str(), kNobody, kNobody) != 0) return kCannotDropRoot;
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(kCannotDropRoot);
    ::_exit(body());
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool make_dir(const std::filesystem::path& path, mode_t mode) {
  return ::mkdir(path.c_str(), 0700) == 0 && ::chmod(path.c_str(), mode) == 0;
}

struct ReadOnlyShape {
  const char* name;
  mode_t inner_mode;  // of the directory holding a file and a subdirectory
};

class RemoveTreeAsPlainUser : public ::testing::TestWithParam<ReadOnlyShape> {};

// A tree whose inner directory has `inner_mode`, with a file and a read-only
// directory in it, and the tree's own top made read-only as well.
TEST_P(RemoveTreeAsPlainUser, RemovesDirectoriesTheirOwnerMayNotWriteInto) {
  const ScopedTempDir temp;
  const std::filesystem::path tree = temp.path() / "tree";
  const mode_t inner_mode = GetParam().inner_mode;
  const int status = run_as_plain_user(temp.path(), [&] {
    const std::filesystem::path inner = tree / "inner";
    const bool built = make_dir(tree, 0700) && make_dir(inner, 0700) &&
                       make_dir(inner / "locked", 0500) &&
                       !write_bytes(inner / "file", "content") &&
                       ::chmod(inner.c_str(), inner_mode) == 0 && ::chmod(tree.c_str(), 0500) == 0;
    if (!built) return 2;
    // The shape must actually stop a plain removal, or the test shows nothing.
    std::error_code plain_error;
    std::filesystem::remove_all(tree, plain_error);
    if (!plain_error) return 3;
    return remove_tree(tree) ? 4 : 0;
  });
  if (status == kCannotDropRoot) {
    if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")
      FAIL() << "cannot run as a plain user";
    GTEST_SKIP() << "cannot run as a plain user";
  }
  ASSERT_EQ(status, 0) << "2: the tree could not be built; 3: a plain removal already works; "
                          "4: the removal reported a failure";
  EXPECT_TRUE(entries_of(temp.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Shapes, RemoveTreeAsPlainUser,
                         ::testing::Values(ReadOnlyShape{"ReadAndSearchOnly", 0500},
                                           ReadOnlyShape{"NoPermissionAtAll", 0000},
                                           ReadOnlyShape{"SearchOnly", 0100},
                                           ReadOnlyShape{"WriteAndSearchWithoutRead", 0300}),
                         ::test_support::RowName());

mode_t mode_of(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Permissions are restored only inside the tree: a read-only directory that
// a link points to keeps its mode and its content, whoever runs the removal.
TEST(RemoveTreeOnPosix, ChangesNothingALinkPointsTo) {
  const ScopedTempDir temp;
  const ScopedTempDir outside;
  const std::filesystem::path guarded = outside.path() / "guarded";
  ASSERT_TRUE(make_dir(guarded, 0700));
  ASSERT_FALSE(write_bytes(guarded / "precious", "keep"));
  ASSERT_EQ(::chmod(guarded.c_str(), 0500), 0);
  const std::filesystem::path tree = temp.path() / "tree";
  ASSERT_TRUE(make_dir(tree, 0700));
  ASSERT_TRUE(make_dir(tree / "sub", 0700));
  std::filesystem::create_directory_symlink(guarded, tree / "sub" / "to_guarded");
  std::filesystem::create_directory_symlink(outside.path(), tree / "to_outside");
  std::filesystem::create_symlink(guarded / "precious", tree / "to_file");

  EXPECT_FALSE(remove_tree(tree).has_value());

  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(tree)));
  EXPECT_EQ(mode_of(guarded), 0500u);
  EXPECT_EQ(mode_of(outside.path()), 0700u);
  EXPECT_EQ(entries_of(guarded), std::vector<std::string>{"precious"});
  ::chmod(guarded.c_str(), 0700);  // let the scoped directory go
}

// A file with the immutable flag (chattr +i), which not even root may
// remove, for as long as it lives. Setting the flag needs root (or the
// capability to) and a file system that has it (ext4 has, tmpfs not).
class ImmutableFile {
 public:
  explicit ImmutableFile(std::filesystem::path path) : path_(std::move(path)) {
    if (write_bytes(path_, "stuck")) return;
    error_ = set_flag(true);
  }
  ImmutableFile(const ImmutableFile&) = delete;
  ImmutableFile& operator=(const ImmutableFile&) = delete;
  ~ImmutableFile() { (void)set_flag(false); }

  // Why the flag is not set; empty when it is.
  const std::string& error() const { return error_; }

 private:
  std::string set_flag(bool on) {
    const child_process::UniqueHandle file(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    int flags = 0;
    if (!file.valid() || ::ioctl(file.get(), FS_IOC_GETFLAGS, &flags) != 0) {
      return std::strerror(errno);
    }
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    if (::ioctl(file.get(), FS_IOC_SETFLAGS, &flags) != 0) return std::strerror(errno);
    return {};
  }

  std::filesystem::path path_;
  std::string error_ = "the file could not be written";
};

// The removal takes all it can and names the one entry that stays.
TEST(RemoveTreeOnPosix, NamesAnImmutableFileItCannotRemove) {
  const ScopedTempDir temp;
  const std::filesystem::path tree = temp.path() / "tree";
  std::filesystem::create_directories(tree / "inner");
  ASSERT_FALSE(write_bytes(tree / "inner" / "loose", "x"));
  const ImmutableFile stuck(tree / "inner" / "stuck");
  if (!stuck.error().empty()) GTEST_SKIP() << "no immutable file here: " << stuck.error();

  const std::optional<RemovalFailure> failure = remove_tree(tree);

  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->entry, tree / "inner" / "stuck");
  EXPECT_EQ(failure->error, std::error_code(EPERM, std::system_category()));
  EXPECT_EQ(entries_of(tree), std::vector<std::string>{"inner"});
  EXPECT_EQ(entries_of(tree / "inner"), std::vector<std::string>{"stuck"});
}

// A case passes whatever its release meets, but the sandbox it leaves is
// named on standard error, not in the captured output a passed case hides.
TEST(SandboxHomeReleaseOnPosix, NamesASandboxItCannotRemoveOnStandardError) {
  const ScopedTempDir temp;
  const std::filesystem::path home = temp.path() / ".tmpSTUCK0";
  std::filesystem::create_directories(home / ".qzt");
  const ImmutableFile stuck(home / ".qzt" / "stuck");
  if (!stuck.error().empty()) GTEST_SKIP() << "no immutable file here: " << stuck.error();

  ::testing::internal::CaptureStderr();
  { const SandboxHome released(home); }
  const std::string errors = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(errors, "warning: the sandbox home " + home.native() +
                        " is left behind: " + (home / ".qzt" / "stuck").native() +
                        ": Os { code: 1, kind: PermissionDenied, message: \"Operation not "
                        "permitted\" }\n");
  EXPECT_TRUE(std::filesystem::exists(home / ".qzt" / "stuck"));
}

}  // namespace
}  // namespace golden_live
