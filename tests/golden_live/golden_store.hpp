#pragma once
/// The golden files kept beside the suite's sources: the exit code a run must
/// end with (`<key>.exitcode`) and, for some keys, its exact standard output
/// (`<key>.stdout`). Read anew at every call; written only in update mode
/// (golden_update.hpp).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "runner/check.hpp"

namespace golden_live {

/// `<project root>/tests/golden/live`, or where a relocated suite finds it
/// (tests/golden_live/suite_location.hpp: GOLDEN_LIVE_ROOT, then Bazel's
/// runfiles); a relocated suite that finds it nowhere fails the case with a
/// message naming where it looked.
std::filesystem::path golden_dir(runner::SourceLocation where = runner::SourceLocation::current());

/// The golden file `name` ("list_empty.stdout") in `golden_dir`, noted as
/// read by the run (unread_golden_files.hpp).
std::filesystem::path golden_file(std::string_view name,
                                  runner::SourceLocation where = runner::SourceLocation::current());

/// Why a text is not a signed 32-bit decimal integer.
struct ParseIntError {
  enum class Kind { Empty, InvalidDigit, PosOverflow, NegOverflow };
  Kind kind;
  friend bool operator==(const ParseIntError&, const ParseIntError&) = default;
};

/// "ParseIntError { kind: InvalidDigit }".
std::string debug_description(const ParseIntError& error);

/// An optional single sign, then one or more digits, nothing else, within
/// -2147483648..2147483647.
std::variant<std::int32_t, ParseIntError> parse_int32(std::string_view text);

/// The integer in the exit-code file at `path`, white space around it
/// allowed. A file that cannot be read, or is not UTF-8, fails the case with
/// "Failed to read <path>: <error>"; one that holds no integer in range fails
/// it as an unexpected error with the parse error.
std::int32_t read_exit_code_file(const std::filesystem::path& path,
                                 runner::SourceLocation where = runner::SourceLocation::current());

/// The integer in the exit-code file at `path`, or nothing when the file
/// cannot be read or holds none: for the steps that only compare.
std::optional<std::int32_t> stored_exit_code(const std::filesystem::path& path);

/// One reading of an exit-code file, for a step that both compares its value
/// and then checks it: the file is read once.
struct ExitCodeFile {
  std::filesystem::path path;
  std::string content;    // empty when `error` is set
  std::error_code error;  // why it could not be read
};
ExitCodeFile read_exit_code_bytes(std::filesystem::path path);

/// As `stored_exit_code`, of what was read.
std::optional<std::int32_t> stored_exit_code(const ExitCodeFile& file);

/// As `read_exit_code_file`, of what was read: the same value and failures.
std::int32_t exit_code_in(const ExitCodeFile& file,
                          runner::SourceLocation where = runner::SourceLocation::current());

/// The bytes of `path` unchanged, or the case fails with "Failed to read ...".
std::string read_stdout_file(const std::filesystem::path& path,
                             runner::SourceLocation where = runner::SourceLocation::current());

/// The exit code stored under `key`.
std::int32_t golden_exit_code(std::string_view key,
                              runner::SourceLocation where = runner::SourceLocation::current());

/// The standard output stored under `key`.
std::string golden_stdout(std::string_view key,
                          runner::SourceLocation where = runner::SourceLocation::current());

}  // namespace golden_live
