#pragma once
/// Helpers for the suite's own tests: a scoped temporary directory, a scoped
/// environment variable, fake tools written as shell scripts, and the
/// programs the build puts beside the tests. (The POSIX process checks are in
/// testing/process_checks.hpp.)

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "runner/check.hpp"
#include "test_support/scoped_temp_dir.hpp"
#include "tests/golden_live/executable_path.hpp"
#include "tests/golden_live/fixture_files.hpp"
#include "tests/golden_live/testing/test_environment.hpp"
#include "text/path_text.hpp"

namespace golden_live::test_support {

/// The one scoped temporary directory of every test.
using ::test_support::ScopedTempDir;

/// The setting a test points sandbox homes into a directory of its own
/// with: TMPDIR, which names the system's temporary directory on POSIX;
/// Windows finds its own (GetTempPath), so there the test driver's
/// TEST_TMPDIR, which the suite reads first on every platform.
#ifdef _WIN32
inline constexpr const char* kSandboxBaseSetting = "TEST_TMPDIR";
#else
inline constexpr const char* kSandboxBaseSetting = "TMPDIR";
#endif

/// Whether a fake tool written as a shell script (`write_script`) can run:
/// not on Windows, where the tests that need one skip.
#ifdef _WIN32
inline constexpr bool kShellScriptsRun = false;
#else
inline constexpr bool kShellScriptsRun = true;
#endif

/// Sets (or unsets, with no value) one environment variable of the test
/// process, and puts the old value back at scope exit. Tests run on one
/// thread, so changing the environment is safe here; the suite never does.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value)
      : name_(name), old_(test_environment(name)) {
    set_test_environment(name_, value);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() { set_test_environment(name_, old_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

/// Writes an executable /bin/sh script `name` into `directory` and returns
/// its path.
inline std::filesystem::path write_script(const std::filesystem::path& directory,
                                          std::string_view name, std::string_view body) {
  const std::filesystem::path path = directory / text::path_from_text(name);
  std::error_code error = write_bytes(path, "#!/bin/sh\n" + std::string(body) + "\n");
  if (!error) {
    using std::filesystem::perms;
    std::filesystem::permissions(path,
                                 perms::owner_all | perms::group_read | perms::group_exec |
                                     perms::others_read | perms::others_exec,
                                 error);
  }
  if (error) throw std::runtime_error("cannot write script " + text::path_text(path));
  return path;
}

/// A program the build puts beside the tests, named as the build fixed it:
/// an absolute path, or in a cross build (which cannot know where the tests
/// will run) a name beside the running test executable.
inline std::filesystem::path built_program(std::string_view built) {
  const std::filesystem::path fixed = text::path_from_text(built);
  if (fixed.is_absolute()) return fixed;
  std::error_code error;
  const std::filesystem::path self = running_executable(error);
  return error ? fixed : self.parent_path() / fixed;
}

/// Every byte of the file at `path`; a file that cannot be read fails the
/// test with its error.
inline std::string content_of(const std::filesystem::path& path) {
  std::error_code error;
  std::string bytes = read_bytes(path, error);
  if (error)
    throw std::runtime_error("cannot read " + text::path_text(path) + ": " + error.message());
  return bytes;
}

/// Every entry directly in `directory`, by name.
inline std::vector<std::string> entries_of(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(text::path_text(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The message of the check that `call` fails, or "(no failure)".
inline std::string failure_of(auto&& call) {
  try {
    call();
  } catch (const runner::CheckFailure& failure) {
    return failure.message();
  }
  return "(no failure)";
}

}  // namespace golden_live::test_support
