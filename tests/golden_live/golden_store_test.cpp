/*
 * Pins down how golden files are read: exit-code files through white-space trimming, a UTF-8 check
 * and integer parsing, stdout files byte for byte. Most cases write their own files in a temporary
 * directory and compare either the value or, through failure_of, the exact text a case would fail
 * with. The last case reads the suite's real golden directory instead, so it needs
 * list_empty.exitcode to be there and no file named after no_such_key.
 */
#include "tests/golden_live/golden_store.hpp"

#include <gtest/gtest.h>

#include "tests/golden_live/testing_support.hpp"
#include "text/path_text.hpp"

namespace golden_live {
namespace {

using test_support::failure_of;

TEST(ReadExitCodeFile, ParsesOneSignedIntegerWithWhiteSpaceAround) {
  const test_support::ScopedTempDir dir;
  const std::filesystem::path file = dir.path() / "key.exitcode";
  const struct {
    std::string_view content;
    // The lowest value is spelled -2147483647 - 1 because 2147483648 does not fit a 32-bit int
    // before the minus is applied.
    std::int32_t expected;
  } table[] = {
      {"0\n", 0},
      {" 2 \r\n", 2},
      {"+1", 1},
      {"-1", -1},
      {"\xC2\xA0"
       "7\xE2\x80\x83",
       7},  // Unicode spaces count as white space
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"007", 7},
  };
  for (const auto& row : table) {
    // All rows share one file, so a failed write must stop the test, or the read would judge the
    // previous row's content.
    ASSERT_FALSE(write_bytes(file, row.content));
    EXPECT_EQ(read_exit_code_file(file), row.expected) << ::testing::PrintToString(row.content);
  }
}

TEST(ReadExitCodeFile, TextThatIsNoIntegerFailsWithTheParseErrorKind) {
  const test_support::ScopedTempDir dir;
  const std::filesystem::path file = dir.path() / "key.exitcode";
  // Empty means nothing is left after trimming; a lone sign is already InvalidDigit. In
  // "99999999999x" nine digits still fit, the tenth passes 2147483647, and the x is never reached.
  const struct {
    std::string_view content;
    std::string_view kind;
  } table[] = {
      {"", "Empty"},
      {" \n\t", "Empty"},
      {"1 2", "InvalidDigit"},
      {"0x1", "InvalidDigit"},
      {"1.0", "InvalidDigit"},
      {"-", "InvalidDigit"},
      {"+", "InvalidDigit"},
      {"+-1", "InvalidDigit"},
      {"\xEF\xBB\xBF"
       "0",
       "InvalidDigit"},  // a byte-order mark is not white space
      {"2147483648", "PosOverflow"},
      {"99999999999x", "PosOverflow"},  // the fault met first decides
      {"-2147483649", "NegOverflow"},
  };
  for (const auto& row : table) {
    ASSERT_FALSE(write_bytes(file, row.content));
    EXPECT_EQ(
        failure_of([&] { read_exit_code_file(file); }),
        "a required result held an error: ParseIntError { kind: " + std::string(row.kind) + " }")
        << ::testing::PrintToString(row.content);
  }
}

// The system's message for a missing file, whose code is 2 on POSIX and on
// Windows alike.
std::string missing_file_text() {
  return runner::os_error_text(std::error_code(2, std::system_category()));
}

TEST(ReadExitCodeFile, UnreadableOrNonUtf8FileFailsWithFailedToRead) {
  const test_support::ScopedTempDir dir;
  const std::filesystem::path missing = dir.path() / "missing.exitcode";
  // The same helper builds the expected texts below, so its ending is first held against a
  // literal.
  EXPECT_TRUE(missing_file_text().ends_with(" (os error 2)")) << missing_file_text();
  EXPECT_EQ(failure_of([&] { read_exit_code_file(missing); }),
            "Failed to read " + text::path_text(missing) + ": " + missing_file_text());

  const std::filesystem::path binary = dir.path() / "binary.exitcode";
  // The byte 0xFF occurs nowhere in UTF-8, so the file fails as unreadable before its digit is
  // parsed.
  ASSERT_FALSE(write_bytes(binary, "0\xFF\n"));
  EXPECT_EQ(failure_of([&] { read_exit_code_file(binary); }),
            "Failed to read " + text::path_text(binary) + ": stream did not contain valid UTF-8");

  // The system's own error for a directory read as a file: EISDIR on POSIX,
  // access denied on Windows.
  const std::string directory_failure = failure_of([&] { read_exit_code_file(dir.path()); });
  EXPECT_TRUE(directory_failure.starts_with("Failed to read " + text::path_text(dir.path()) + ": "))
      << directory_failure;
  EXPECT_NE(directory_failure.find(" (os error "), std::string::npos) << directory_failure;
}

TEST(ReadStdoutFile, ReturnsTheBytesUnchanged) {
  const test_support::ScopedTempDir dir;
  const std::filesystem::path file = dir.path() / "key.stdout";
  // The explicit length 6 keeps the bytes from the NUL on; without it the view would end after
  // four.
  for (std::string_view content : {std::string_view(""), std::string_view("a\r\n\xFF\0b", 6)}) {
    ASSERT_FALSE(write_bytes(file, content));
    EXPECT_EQ(read_stdout_file(file), content);
  }
  EXPECT_EQ(
      failure_of([&] { read_stdout_file(dir.path() / "none.stdout"); }),
      "Failed to read " + text::path_text(dir.path() / "none.stdout") + ": " + missing_file_text());
}

TEST(GoldenStore, ReadsFilesNamedAfterTheKeyInTheGoldenDirectory) {
  EXPECT_EQ(golden_dir().filename(), "live");
  // Shows that the directory exists, since a missing one would give the same missing-file failures
  // as the unknown key below.
  EXPECT_TRUE(std::filesystem::is_regular_file(golden_dir() / "list_empty.exitcode"));
  const std::filesystem::path missing = golden_dir() / "no_such_key.exitcode";
  EXPECT_EQ(failure_of([] { golden_exit_code("no_such_key"); }),
            "Failed to read " + text::path_text(missing) + ": " + missing_file_text());
  EXPECT_EQ(failure_of([] { golden_stdout("no_such_key"); }),
            "Failed to read " + text::path_text(golden_dir() / "no_such_key.stdout") + ": " +
                missing_file_text());
}

}  // namespace
}  // namespace golden_live
