/*
 * Runs real child processes through run_captured and checks what passes between suite and child:
 * streams, exit status, arguments, environment, working directory and open descriptors. A typical
 * test builds a shell command, hands it to run_ok, which also expects the run to succeed, and
 * compares the captured bytes. Temporary directories and scoped variables last only as long as
 * their test.
 */
#include <fcntl.h>  // open
#include <gtest/gtest.h>
#include <sys/stat.h>  // mkfifo
#include <unistd.h>    // getcwd, write

#include <cstdlib>
#include <thread>

#include "tests/golden_live/testing_support.hpp"
#include "tests/golden_live/tool_run.hpp"

namespace golden_live {
namespace {

using test_support::ScopedEnv;
using test_support::ScopedTempDir;
using test_support::write_script;

RunResult run_ok(const ToolCommand& command) {
  std::error_code error;
  RunResult result = run_captured(command, error);
  // An ASSERT_ macro cannot be used in a function that returns a value, so a failed run is
  // recorded here and the caller goes on with the empty result.
  EXPECT_FALSE(error) << error.message();
  return result;
}

ToolCommand shell(std::string_view script) {
  ToolCommand command("/bin/sh");
  command.arg("-c").arg(script);
  return command;
}

TEST(RunCaptured, CapturesBothStreamsApartAndTheExitCode) {
  const RunResult result = run_ok(shell("printf 'out\\n'; printf 'err\\0' >&2; exit 3"));
  EXPECT_EQ(result.stdout_bytes, "out\n");
  // The explicit length keeps the null byte, at which a plain literal would be cut off.
  EXPECT_EQ(result.stderr_bytes, std::string("err\0", 4));
  EXPECT_EQ(exit_code(result), 3);
}

TEST(RunCaptured, ADeathBySignalHasExitCodeMinusOne) {
  EXPECT_EQ(exit_code(run_ok(shell("kill -TERM $$"))), -1);
  EXPECT_EQ(exit_code(run_ok(shell("kill -KILL $$"))), -1);
}

TEST(RunCaptured, StandardInputIsAtEndOfFileAtOnce) {
  // cat would wait on an input left open; the guard turns that hang into a
  // failure (status 124) instead of a stuck test.
  const RunResult result = run_ok(shell("timeout 20 cat; echo \"read:$?\""));
  EXPECT_EQ(result.stdout_bytes, "read:0\n");
}

TEST(RunCaptured, AMegabyteOnStandardErrorAloneNeverBlocksTheChild) {
  // Both amounts exceed the 65536 bytes a Linux pipe holds by default, and standard output is
  // written only after standard error is done. A parent that read standard output to its end first
  // would leave the child blocked for good.
  const RunResult result = run_ok(shell("head -c 1048576 /dev/zero >&2; head -c 70000 /dev/zero"));
  EXPECT_EQ(result.stderr_bytes, std::string(1048576, '\0'));
  EXPECT_EQ(result.stdout_bytes.size(), 70000u);
  EXPECT_EQ(exit_code(result), 0);
}

TEST(RunCaptured, EnvironmentAdditionsReplaceInheritedValuesAndKeepTheRest) {
  const ScopedEnv inherited("GOLDEN_LIVE_INHERITED", "kept");
  const ScopedEnv replaced("QZT_HOME", "/suite/own");
  ToolCommand command =
      shell("printf '%s|%s|%s' \"$GOLDEN_LIVE_INHERITED\" \"$QZT_HOME\" \"$NEW_ONE\"");
  command.env("QZT_HOME", "/sandbox/.qzt").env("NEW_ONE", "x=y");
  EXPECT_EQ(run_ok(command).stdout_bytes, "kept|/sandbox/.qzt|x=y");
  const RunResult listing = run_ok(shell("env").env("QZT_HOME", "/sandbox/.qzt"));
  // A child given both entries would list the old one as well, and which of them counts would
  // depend on the program reading them.
  EXPECT_EQ(listing.stdout_bytes.find("QZT_HOME=/suite/own"), std::string::npos);
  // The suite's own environment is untouched.
  EXPECT_STREQ(std::getenv("QZT_HOME"), "/suite/own");
  EXPECT_EQ(std::getenv("NEW_ONE"), nullptr);
}

TEST(RunCaptured, TheWorkingDirectoryIsTheChildsAlone) {
  const ScopedTempDir dir;
  const std::filesystem::path before = std::filesystem::current_path();
  ToolCommand command = shell("pwd -P");
  command.current_dir(dir.path());
  // pwd -P prints the path with symbolic links resolved, so the expected path is made canonical
  // too.
  EXPECT_EQ(run_ok(command).stdout_bytes, std::filesystem::canonical(dir.path()).native() + "\n");
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_EQ(run_ok(shell("pwd -P")).stdout_bytes,
            std::filesystem::canonical(before).native() + "\n");
}

TEST(RunCaptured, ArgumentsReachTheChildOneByOneUnchanged) {
  const ScopedTempDir dir;
  const auto tool =
      write_script(dir.path(), "args", "for a in \"$@\"; do printf '<%s>' \"$a\"; done");
  ToolCommand command(tool.native());
  command.arg("live").arg("fork").arg("../etc/passwd").arg("two words").arg("").arg("$HOME");
  // The brackets show where each argument begins and ends: <> is the empty one, and $HOME stays
  // unexpanded because no shell reads it as script text.
  EXPECT_EQ(run_ok(command).stdout_bytes, "<live><fork><../etc/passwd><two words><><$HOME>");
}

TEST(RunCaptured, AProgramThatCannotStartIsAnError) {
  const ScopedTempDir dir;
  const struct {
    std::string program;
    int code;
  } table[] = {
      {"/nonexistent/lark", ENOENT}, {"", ENOENT}, {dir.path().native(), EACCES},  // a directory
  };
  for (const auto& row : table) {
    std::error_code error;
    run_captured(ToolCommand(row.program), error);
    EXPECT_EQ(error, std::error_code(row.code, std::system_category())) << row.program;
  }
  std::error_code error;
  // The shell itself exists, as the other tests rely on, so ENOENT here comes from the missing
  // working directory.
  run_captured(shell("true").current_dir(dir.path() / "missing"), error);
  EXPECT_EQ(error, std::error_code(ENOENT, std::system_category()));
}

// Lists the descriptors a child holds beyond the three standard streams, with
// what they are; the shell lists its own without opening any.
std::string extra_descriptors() {
  const RunResult result =
      run_ok(shell("for f in /proc/$$/fd/*; do n=${f##*/}; "
                   "if [ \"$n\" -gt 2 ]; then printf '%s ' \"$n\"; readlink \"$f\"; fi; done"));
  return result.stdout_bytes;
}

TEST(RunCaptured, AChildStartedDuringAnotherRunInheritsNoneOfItsPipes) {
  const ScopedTempDir dir;
  const std::string baseline = extra_descriptors();
  const std::filesystem::path gate = dir.path() / "gate";
  ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);

  // The first run stays in progress, its pipes open in the suite, until the
  // gate is written.
  std::thread first([&] {
    const RunResult result = run_ok(shell("read line < '" + gate.native() + "'; echo \"$line\""));
    EXPECT_EQ(result.stdout_bytes, "go\n");
  });
  // O_CLOEXEC keeps this descriptor out of the child started next; without it the gate itself
  // would show up in the second listing.
  const int gate_fd = ::open(gate.c_str(), O_WRONLY | O_CLOEXEC);  // waits for the first child
  ASSERT_GE(gate_fd, 0);
  const std::string during = extra_descriptors();
  // Completes the shell's read, so the first run can finish and the join below returns.
  ASSERT_EQ(::write(gate_fd, "go\n", 3), 3);
  ::close(gate_fd);
  first.join();

  // Whatever the test process itself passes on shows in both listings.
  EXPECT_EQ(during, baseline);
}

}  // namespace
}  // namespace golden_live
