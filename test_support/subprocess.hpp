#pragma once
/// Starting child processes from tests: a shell command whose output is read
/// back, or a program run directly with its streams in files. Both go
/// through the child-process library (child_process/), so a child started
/// here leads a process group of its own, and what it left running is killed
/// once it has exited.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "child_process/child.hpp"

namespace test_support {

/// How a child ended and what it wrote.
struct ChildResult {
  int wait_status = -1;  // as Child::reap gives it; -1 when the child never ran
  std::string output;

  /// True when the child exited normally with `code`.
  bool exited_with(int code) const;
  /// The exit status when the child exited normally, else -1.
  int exit_code() const;
  /// "exit status N" or (on POSIX) "killed by signal N".
  std::string ending() const;
};

/// `text` as one shell word: quoted so that nothing in it is interpreted.
std::string shell_word(std::string_view text);

/// Whether this platform has the POSIX shell that `run_shell` needs (Windows
/// has not: a test that needs it skips there).
bool has_posix_shell();

/// Runs `command` with /bin/sh and reads its standard output (add "2>&1" to
/// the command for standard error too, which is otherwise the test's own);
/// standard input is /dev/null. Throws std::logic_error where there is no
/// POSIX shell.
ChildResult run_shell(const std::string& command);

/// Runs `argv[0]` directly (no shell; a path, or a name looked up in PATH) with exactly
/// `environment`, standard input from /dev/null, and standard output and
/// standard error written to the two files, created or truncated. Nothing is
/// lost when the child dies, and there is no pipe to drain. Returns the wait
/// status; throws std::system_error when the child cannot be started.
int run_to_files(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::filesystem::path& out_file, const std::filesystem::path& err_file);

/// The test process's own environment as "NAME=value" entries.
using child_process::inherited_environment;

}  // namespace test_support
