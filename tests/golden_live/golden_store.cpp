/*
 * Finds the golden files and reads them as an exit code or as raw output bytes. An exit code is
 * handled in two steps: read_exit_code_bytes keeps the content or the error, then exit_code_in
 * fails the case on a fault while stored_exit_code answers with nothing. Failures point at the
 * `where` passed down from the caller.
 */
#include "tests/golden_live/golden_store.hpp"

#include "tests/golden_live/fixture_files.hpp"
#include "tests/golden_live/stream_checks.hpp"
#include "tests/golden_live/suite_location.hpp"
#include "tests/golden_live/unread_golden_files.hpp"
#include "text/path_text.hpp"
#include "text/utf8.hpp"

namespace golden_live {
namespace {

[[noreturn]] void fail_read(const std::filesystem::path& path, std::string_view reason,
                            runner::SourceLocation where) {
  runner::fail(
      "Failed to read " + text::utf8_lossy(text::path_text(path)) + ": " + std::string(reason),
      where);
}

std::string read_or_fail(const std::filesystem::path& path, runner::SourceLocation where) {
  std::error_code error;
  std::string bytes = read_bytes(path, error);
  if (error) fail_read(path, runner::os_error_text(error), where);
  return bytes;
}

}  // namespace

std::filesystem::path golden_dir(runner::SourceLocation where) {
  Location located = locate_golden_dir();
  if (located.not_found) runner::fail(*located.not_found, where);
  return std::move(located.path);
}

// The name is noted before the directory is looked up, so it is recorded even if that lookup fails
// the case.
std::filesystem::path golden_file(std::string_view name, runner::SourceLocation where) {
  note_golden_read(name);
  return golden_dir(where) / text::path_from_text(name);
}

std::string debug_description(const ParseIntError& error) {
  // Indexed by the numeric value of `kind`, so the names must stay in the order of the
  // enumerators.
  static constexpr std::string_view kNames[] = {"Empty", "InvalidDigit", "PosOverflow",
                                                "NegOverflow"};
  return "ParseIntError { kind: " + std::string(kNames[static_cast<int>(error.kind)]) + " }";
}

std::variant<std::int32_t, ParseIntError> parse_int32(std::string_view text) {
  using Kind = ParseIntError::Kind;
  if (text.empty()) return ParseIntError{Kind::Empty};
  const bool negative = text.front() == '-';
  if (text.front() == '-' || text.front() == '+') text.remove_prefix(1);
  // A sign alone is an invalid digit, while text that was empty from the start is Empty.
  if (text.empty()) return ParseIntError{Kind::InvalidDigit};
  // Accumulate towards the sign so that -2147483648 fits; the first fault met
  // from the left decides the error.
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return ParseIntError{Kind::InvalidDigit};
    const int digit = c - '0';
    value = value * 10 + (negative ? -digit : digit);
    // Checked after every digit, so the 64-bit value cannot overflow however long the text is.
    // "2147483648" ends in PosOverflow at its last digit, and "99999999999x" does so before the x
    // is reached.
    if (value > INT32_MAX) return ParseIntError{Kind::PosOverflow};
    if (value < INT32_MIN) return ParseIntError{Kind::NegOverflow};
  }
  return static_cast<std::int32_t>(value);
}

// Does not fail the case: a read error travels in the result, and the caller chooses how strict to
// be.
ExitCodeFile read_exit_code_bytes(std::filesystem::path path) {
  ExitCodeFile file{std::move(path), {}, {}};
  file.content = read_bytes(file.path, file.error);
  return file;
}

std::int32_t exit_code_in(const ExitCodeFile& file, runner::SourceLocation where) {
  if (file.error) fail_read(file.path, runner::os_error_text(file.error), where);
  if (!text::is_valid_utf8(file.content)) {
    fail_read(file.path, "stream did not contain valid UTF-8", where);
  }
  // Trimming lets a file holding "3\n" parse as 3; the line end would otherwise be an invalid
  // digit.
  const auto parsed = parse_int32(trim_white_space(file.content));
  if (const auto* error = std::get_if<ParseIntError>(&parsed)) {
    runner::fail_unexpected(debug_description(*error), where);
  }
  return std::get<std::int32_t>(parsed);
}

std::int32_t read_exit_code_file(const std::filesystem::path& path, runner::SourceLocation where) {
  return exit_code_in(read_exit_code_bytes(path), where);
}

// Runs the same checks as exit_code_in, but an unreadable file, invalid UTF-8 and a bad number all
// give nullopt, so the caller cannot tell them apart.
std::optional<std::int32_t> stored_exit_code(const ExitCodeFile& file) {
  if (file.error || !text::is_valid_utf8(file.content)) return std::nullopt;
  const auto stored = parse_int32(trim_white_space(file.content));
  if (const auto* value = std::get_if<std::int32_t>(&stored)) return *value;
  return std::nullopt;
}

std::optional<std::int32_t> stored_exit_code(const std::filesystem::path& path) {
  return stored_exit_code(read_exit_code_bytes(path));
}

// Unlike an exit code, the output is neither checked for UTF-8 nor trimmed, so a comparison sees
// the exact bytes.
std::string read_stdout_file(const std::filesystem::path& path, runner::SourceLocation where) {
  return read_or_fail(path, where);
}

// The key "list_empty" reads list_empty.exitcode.
std::int32_t golden_exit_code(std::string_view key, runner::SourceLocation where) {
  return read_exit_code_file(golden_file(std::string(key) + ".exitcode", where), where);
}

std::string golden_stdout(std::string_view key, runner::SourceLocation where) {
  return read_stdout_file(golden_file(std::string(key) + ".stdout", where), where);
}

}  // namespace golden_live
