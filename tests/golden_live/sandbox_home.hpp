#pragma once
/// A case's throw-away home directory with the host settings file in it.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "runner/check.hpp"
#include "tests/golden_live/tree_removal.hpp"

namespace golden_live {

/// Owns one sandbox directory and removes it, with everything in it, when it
/// goes (`remove_tree`: read-only directories the tool made are removed too,
/// and no symbolic link is followed out of the tree). Releasing a sandbox
/// never fails and never changes how its case ended, but a sandbox that
/// stays (an immutable file in it) is named on the process's standard error,
/// past the case's captured output (`left_sandbox_warning`). Movable, not
/// copyable.
class SandboxHome {
 public:
  explicit SandboxHome(std::filesystem::path path) : path_(std::move(path)) {}
  SandboxHome(SandboxHome&& other) noexcept;
  SandboxHome& operator=(SandboxHome&& other) noexcept;
  SandboxHome(const SandboxHome&) = delete;
  SandboxHome& operator=(const SandboxHome&) = delete;
  ~SandboxHome();

  /// The sandbox's absolute path.
  const std::filesystem::path& path() const { return path_; }

 private:
  void remove();

  std::filesystem::path path_;
};

/// "warning: the sandbox home <home> is left behind: <entry>: <error>" and a
/// line end: what a release that could not remove its sandbox writes.
std::string left_sandbox_warning(const std::filesystem::path& home, const RemovalFailure& failure);

/// Where sandbox names come from; a test replaces it to force collisions.
class NameSource {
 public:
  virtual ~NameSource() = default;
  /// ".tmp" and six characters from A-Z, a-z, 0-9.
  virtual std::string next_name() = 0;
  /// Called once before the fourth attempt: reseed from the system's random
  /// source, or go on with the old sequence if it fails.
  virtual void reseed() = 0;
};

/// Names from a per-thread generator seeded from the system's random source.
class RandomNames final : public NameSource {
 public:
  std::string next_name() override;
  void reseed() override;
};

inline constexpr int kMaxNameAttempts = 65536;

/// The system's temporary directory (`system_temp_dir`), made absolute; a
/// test driver's $TEST_TMPDIR comes first. Sets `error` where the system
/// refuses its temporary directory; the path answered then is only for the
/// failure to name.
std::filesystem::path temp_base(std::error_code& error);

/// Creates a new directory named from `names` directly in `base`, drawing
/// again while the name is taken, at most `kMaxNameAttempts` times, and
/// answers its path. When none was made, sets `error` to the system's error,
/// or to `name_taken_error()` when every name drawn was taken; clears it
/// otherwise.
std::filesystem::path create_unique_dir(const std::filesystem::path& base, NameSource& names,
                                        std::error_code& error);

/// "PathError { path: \"/tmp\", err: ... }": why `create_unique_dir` made no
/// directory in `base`.
std::string sandbox_failure_description(const std::filesystem::path& base,
                                        const std::error_code& error);

/// The host settings file's content for a tool path: backslashes become
/// forward slashes; double quotes and control characters are then escaped as
/// `text::json_escape` does, so the file stays JSON (a path without them is
/// written unchanged).
std::string settings_text(std::string_view tool);

/// Creates the case's sandbox home in the temporary directory with
/// `.claude/settings.json` in it, or ends the case as an unexpected error.
SandboxHome sandbox_home(runner::SourceLocation where = runner::SourceLocation::current());

/// The same with names drawn from `names`.
SandboxHome sandbox_home(NameSource& names,
                         runner::SourceLocation where = runner::SourceLocation::current());

}  // namespace golden_live
