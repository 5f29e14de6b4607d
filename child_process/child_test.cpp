// Starts the test child (testing/test_child.cpp) through the library and
// checks what reaches it and what comes back, on every platform.
#include "child_process/child.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "child_process/capture.hpp"
#include "test_support/scoped_temp_dir.hpp"

namespace child_process {
namespace {
namespace fs = std::filesystem;

using test_support::ScopedTempDir;

// UTF-8 whatever the platform's native path encoding is, since ChildSpec takes its program as
// UTF-8. The bytes are copied because u8string gives char8_t text.
std::string text_of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The environment has to be filled in here: a ChildSpec left at its default gives the child an
// empty one.
ChildSpec test_child(std::vector<std::string> args) {
  return {.program = TEST_CHILD, .args = std::move(args), .environment = inherited_environment()};
}

// An error means that the capture itself failed. A child that exits with a code other than 0 sets
// none, so callers check wait_status themselves.
Captured run(const ChildSpec& spec, const CaptureLimits& limits = {}) {
  std::error_code error;
  Captured captured = capture(spec, limits, error);
  EXPECT_FALSE(error) << error.message();
  return captured;
}

// Splits output in which a null ends each word, the last one included. Empty words are kept:
// "a\0\0b\0" gives "a", "" and "b", with `at` going from 0 to 2, 3 and 5, the size, where the loop
// stops.
std::vector<std::string> words_of(const std::string& output) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < output.size();) {
    const std::size_t end = output.find('\0', at);
    words.push_back(output.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// The empty argument, the quotes and the backslashes before a quote or at the end are the cases
// where quoting for a Windows command line can go wrong. Words ended by nulls keep arguments with
// spaces and tabs apart in the output.
TEST(Child, ArgumentsArriveUnchanged) {
  const std::vector<std::string> args = {"plain",
                                         "with space",
                                         "",
                                         "tab\there",
                                         "quote\"inside",
                                         "\"",
                                         "\"\"",
                                         "trailing\\",
                                         "trailing space and backslash \\",
                                         "\\\\server\\share\\",
                                         "back\\\"slash quote",
                                         "\\\\\"",
                                         "a\\b c",
                                         "'single'",
                                         "%PATH% $HOME ^& | < >"};
  // The first word selects what the test child does; it does not come back in the output.
  std::vector<std::string> words = {"args"};
  words.insert(words.end(), args.begin(), args.end());
  const Captured captured = run(test_child(words));
  EXPECT_EQ(exit_code(captured.wait_status), 0);
  EXPECT_EQ(words_of(captured.output), args);
}

TEST(Child, GetsExactlyTheGivenEnvironmentAndWorkingDirectory) {
  const ScopedTempDir dir("child_process_test");
  ChildSpec spec = test_child({"env", "ALPHA", "BETA", "GAMMA"});
  // Replaces the inherited environment altogether, so GAMMA, which is not listed, has to come back
  // as unset. The second value holds an equals sign: only the first one in an entry ends the name.
  spec.environment = {"ALPHA=1", "BETA=two words = three"};
  EXPECT_EQ(words_of(run(spec).output),
            (std::vector<std::string>{"1", "two words = three", "(unset)"}));

  spec = test_child({"cwd"});
  spec.working_dir = dir.path();
  // Compares which directory it is rather than its spelling, since the child may report the same
  // one by another path, such as with symbolic links resolved.
  EXPECT_TRUE(fs::equivalent(fs::u8path(run(spec).output), dir.path()));
}

// The entries sorted, so that two environments compare as sets.
std::vector<std::string> sorted(std::vector<std::string> entries) {
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST(Child, EnvironmentWithReplacesTheInheritedVariableOfItsName) {
  // One variable the test inherits and one it does not: either way the
  // inherited environment without it, and the addition.
  for (const std::string name : {"PATH", "CHILD_PROCESS_TEST_NOT_INHERITED"}) {
    std::vector<std::string> expected;
    for (const std::string& entry : inherited_environment()) {
      // The search starts at 1 because Windows keeps entries whose names begin with an equals
      // sign: "=C:=C:\dir" has the name "=C:". For "PATH=/bin" it finds 4 and gives "PATH".
      if (!same_variable_name(entry.substr(0, entry.find('=', 1)), name)) expected.push_back(entry);
    }
    expected.push_back(name + "=replaced");
    EXPECT_EQ(sorted(environment_with({{name, "replaced"}})), sorted(expected)) << name;
  }

  // A name that differs only in case is another variable on POSIX, and the
  // same one on Windows, where a child left with both would find the
  // inherited one first.
  ChildSpec spec = test_child({"env", "path"});
  spec.environment = environment_with({{"path", "replaced"}});
  EXPECT_EQ(words_of(run(spec).output), std::vector<std::string>{"replaced"});
}

TEST(Child, ExitCodesAreTheChildsOwn) {
  // 255 is the largest code that a POSIX wait status can carry, as it keeps only the low eight
  // bits.
  for (const int code : {0, 1, 3, 42, 255}) {
    EXPECT_EQ(exit_code(run(test_child({"exit", std::to_string(code)})).wait_status), code);
  }
}

TEST(Child, PipesAreDrainedAndStandardInputEndsAtOnce) {
  ChildSpec spec = test_child({"stdin"});
  spec.input = Stream::pipe();
  // The test child prints how many bytes it read. A writing end left open would keep it waiting
  // for input instead.
  EXPECT_EQ(run(spec).output, "0");

  // 1 MiB is far more than a pipe usually holds, so the child can only finish if its error stream
  // is read while it runs.
  const Captured flood = run(test_child({"flood", "1048576"}));
  EXPECT_EQ(exit_code(flood.wait_status), 0);
  EXPECT_EQ(flood.output, "");
  EXPECT_EQ(flood.errors, std::string(1048576, 'x'));
}

TEST(Child, StreamsGoToFilesAndTheNullDevice) {
  const ScopedTempDir dir("child_process_test");
  const fs::path input = dir.path() / "input";
  std::ofstream(input, std::ios::binary) << "twelve bytes";
  ChildSpec spec = test_child({"stdin"});
  spec.input = Stream::to_file(input);
  spec.output = Stream::to_file(dir.path() / "output");
  spec.errors = Stream::null();
  const Captured captured = run(spec);
  EXPECT_EQ(exit_code(captured.wait_status), 0);
  EXPECT_EQ(captured.output, "");  // not a pipe: nothing captured
  std::ifstream output(dir.path() / "output", std::ios::binary);
  // The 12 bytes of the input file, counted by the child and written to the output file.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(output), {}), "12");

  spec = test_child({"flood", "100"});
  spec.errors = Stream::null();
  EXPECT_EQ(run(spec).errors, "");
}

TEST(Child, AMissingProgramFailsToStartWithTheSystemsNotFound) {
  const ScopedTempDir dir("child_process_test");
  // A path, and a name that the platform's search finds nowhere.
  for (const std::string& program :
       {text_of(dir.path() / "no-such-program"), std::string("no-such-program-anywhere")}) {
    std::error_code error;
    // The error is set by the start itself, not by a child that starts and then exits with a
    // failure code. The Child returned holds no process, so its destructor has nothing to end.
    const Child child = start_child({.program = program}, error);
    // ENOENT on POSIX, ERROR_FILE_NOT_FOUND on Windows: both are 2.
    EXPECT_EQ(error, std::error_code(2, std::system_category()))
        << program << ": " << error.message();
  }
  std::error_code error;
  const Child child = start_child({.program = ""}, error);
  // Only that there is an error is checked here, not which one.
  EXPECT_TRUE(error) << "the empty program started";
}

// The process the child leaves behind would create `marker` after `delay`
// unless it was ended together with the child.
void expect_never_created(const fs::path& marker, std::chrono::milliseconds delay) {
  // The wait goes 1500 ms past the moment the marker was due, so a process that survived but runs
  // late is still noticed.
  std::this_thread::sleep_for(delay + std::chrono::milliseconds(1500));
  EXPECT_FALSE(fs::exists(marker));
}

TEST(Child, WhatTheChildLeftHoldingItsOutputIsKilledAfterTheGrace) {
  const ScopedTempDir dir("child_process_test");
  const fs::path marker = dir.path() / "marker";
  // The process left behind must still hold the output when the grace ends, so its marker is due a
  // second after that. With a delay shorter than the grace it could create the marker before it
  // was killed.
  const auto delay = kStrayOutputGrace + std::chrono::milliseconds(1000);
  const Captured captured =
      run(test_child({"leave", std::to_string(delay.count()), text_of(marker)}));
  // The child had exited by itself, so its own code and what it wrote are kept although the rest
  // of its group was killed.
  EXPECT_EQ(exit_code(captured.wait_status), 3);
  EXPECT_EQ(captured.output, "left");
  expect_never_created(marker, delay);
}

TEST(Child, ATimeLimitOrACancellationEndsTheWholeTree) {
  const ScopedTempDir dir("child_process_test");
  // Three times the 500 ms limit below, so the marker is due about a second after the tree should
  // be gone.
  const auto delay = std::chrono::milliseconds(1500);
  const fs::path timed_marker = dir.path() / "timed";
  std::error_code error;
  (void)capture(
      test_child({"leave-and-sleep", std::to_string(delay.count()), text_of(timed_marker)}),
      {.time_limit = std::chrono::milliseconds(500)}, error);
  EXPECT_EQ(error, timed_out_error());

  StopSignal cancel = StopSignal::make(error);
  ASSERT_FALSE(error);
  // Raised before the capture starts: the signal stays ready, so a cancellation that comes early
  // is not lost.
  cancel.raise();
  const fs::path cancelled_marker = dir.path() / "cancelled";
  (void)capture(
      test_child({"leave-and-sleep", std::to_string(delay.count()), text_of(cancelled_marker)}),
      {.cancel_fd = cancel.handle()}, error);
  EXPECT_EQ(error, cancelled_error());
  // One wait serves both markers: it begins after both captures have returned, so its 3000 ms
  // cover the delay of the second process too.
  expect_never_created(timed_marker, delay);
  EXPECT_FALSE(fs::exists(cancelled_marker));
}

TEST(Child, TerminateEndsARunningChild) {
  std::error_code error;
  Child child = start_child(test_child({"sleep", "60000"}), error);
  ASSERT_FALSE(error) << error.message();
  // A deadline that has already passed makes this a single look: timed_out shows that the child is
  // still running.
  EXPECT_EQ(child.wait_exit(Child::Clock::now(), kNoHandle, error), Child::Wait::timed_out);
  child.terminate();
  // There is no deadline, so if terminate had no effect this would last until the child's 60
  // seconds of sleep were over.
  EXPECT_EQ(child.wait_exit(std::nullopt, kNoHandle, error), Child::Wait::exited);
  EXPECT_FALSE(error);
  // wait_exit has left the child unreaped, so its status can still be fetched. A killed child
  // gives -1 on POSIX, where a signal ended it, and 1 on Windows; the test asks only for something
  // other than 0.
  EXPECT_NE(exit_code(child.reap()), 0);
}

}  // namespace
}  // namespace child_process
