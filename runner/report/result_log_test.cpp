/*
 * Checks the log in two layers. A table compares composed lines without touching the disk, and a
 * fixture with a temporary directory then checks what reaches a real file: truncation, immediate
 * flushing and the line ends. The last two tests provoke a failed open and a failed write and
 * expect the matching `std::system_error`.
 */
#include "runner/report/result_log.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "test_support/file_size_limit.hpp"
#include "text/path_text.hpp"

namespace runner {
namespace {

using std::chrono::nanoseconds;

CaseDescriptor named(std::string_view name, const char* ignore_message = nullptr) {
  CaseDescriptor descriptor;
  descriptor.name = name;
  descriptor.ignore_message = ignore_message;
  return descriptor;
}

// The tests store pointers to these descriptors, so they live at namespace scope and outlast every
// CompletedCase built from them.
const CaseDescriptor kCase = named("golden_list_empty");
const CaseDescriptor kWithMessage = named("slow_case", "needs network");

// Durations are rounded to milliseconds: 1'234'567'890 ns gives 1.235s, and 61'000'400'000 ns
// gives 61.000s. The captured output passed to each case must not appear in its line, and a line
// break inside a note is kept as it is.
TEST(ResultLogLineTest, WritesTheVerdictWordThenTheName) {
  struct Case {
    const CaseDescriptor* descriptor;
    CaseVerdict verdict;
    std::optional<nanoseconds> duration;
    std::string_view line;
  };
  const Case cases[] = {
      {&kCase, Passed{}, std::nullopt, "ok golden_list_empty"},
      {&kCase, Failed{}, std::nullopt, "failed golden_list_empty"},
      {&kCase, FailedWithNote{"panicked after reporting success"}, std::nullopt,
       "failed: panicked after reporting success golden_list_empty"},
      {&kCase, FailedWithNote{"two\nlines"}, std::nullopt, "failed: two\nlines golden_list_empty"},
      {&kCase, Ignored{}, std::nullopt, "ignored golden_list_empty"},
      {&kWithMessage, Ignored{}, std::nullopt, "ignored: needs network slow_case"},
      {&kCase, FailedTimeLimit{}, nanoseconds{1'234'567'890},
       "failed (time limit exceeded) golden_list_empty <1.235s>"},
      {&kCase, Passed{}, nanoseconds{0}, "ok golden_list_empty <0.000s>"},
      {&kCase, Failed{}, nanoseconds{61'000'400'000}, "failed golden_list_empty <61.000s>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(result_log_line(CompletedCase{0, c.descriptor, c.verdict, c.duration, "output"}),
              c.line);
  }
}

// Gives each test its own directory, named after the random seed and the test.
class ResultLogFileTest : public testing::Test {
 protected:
  void SetUp() override {
    directory_ =
        std::filesystem::temp_directory_path() /
        ("result_log_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run may have left, since `create_directory` accepts an existing
    // directory with its contents.
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directory(directory_);
  }
  // Runs after the test body, whose local ResultLog has by then closed its file.
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string contents(const std::filesystem::path& path) const {
    // Binary mode compares the bytes on disk, without line end translation. A file that cannot be
    // opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path directory_;
};

TEST_F(ResultLogFileTest, TruncatesAnOldFileAndWritesOneLinePerEntry) {
  const auto path = directory_ / "results.log";
  // The temporary stream is destroyed at the end of this statement, so the old text is on disk
  // before the log opens the file.
  std::ofstream(path) << "left over from an earlier run\n";
  ResultLog log(text::path_text(path));
  EXPECT_EQ(contents(path), "") << "the file is truncated when the log opens";
  log.write_result(CompletedCase{0, &kCase, Passed{}, std::nullopt, "printed\n"});
  // The log is still open here, so the line is visible only because each write is flushed.
  EXPECT_EQ(contents(path), "ok golden_list_empty\n") << "each line reaches the file at once";
  CaseDescriptor bench = named("parse_speed");
  // Setting `bench` is what makes the descriptor list as a benchmark.
  bench.bench = [](Bencher&) {};
  log.write_listed(kCase);
  log.write_listed(bench);
  EXPECT_EQ(contents(path),
            "ok golden_list_empty\ntest golden_list_empty\nbenchmark parse_speed\n");
}

TEST_F(ResultLogFileTest, ReportsAFileThatCannotBeCreated) {
  // The parent directory is never created, so opening for writing cannot create the file either.
  const auto path = directory_ / "missing" / "results.log";
  try {
    ResultLog log(text::path_text(path));
    FAIL() << "opened " << path;
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory) << error.code();
  }
}

TEST_F(ResultLogFileTest, ReportsAWriteThatFails) {
  if (!test_support::FileSizeLimit::supported()) {
    GTEST_SKIP() << "POSIX only: Windows has no file size limit to make a write fail";
  }
  ResultLog log(text::path_text(directory_ / "results.log"));
  // Set after the log has opened its file, so the failure falls on the write. The flush inside
  // `write_result` matters here: without it the short line could stay in the buffer and no error
  // would be thrown.
  const test_support::FileSizeLimit no_room(0);
  try {
    log.write_result(CompletedCase{0, &kCase, Passed{}, std::nullopt, ""});
    FAIL() << "a write past the file size limit went unnoticed";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::file_too_large) << error.code();
  }
}

}  // namespace
}  // namespace runner
