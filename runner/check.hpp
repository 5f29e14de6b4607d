#pragma once
/// The checks a case makes, the failure they raise, and the debug
/// descriptions of the values they show.
///
/// A check that fails writes the failure report for the running case at once
/// (before the case's resources are released) and raises a `CheckFailure`,
/// which leaves the case body and is caught by the runner. Helpers that check
/// on a case's behalf take the caller's `SourceLocation` as a defaulted
/// parameter, so that the report points at the case's own line.

#include <concepts>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#if !defined(__clang__)
#include <source_location>  // GCC has no __builtin_COLUMN
#endif

namespace runner {

/// A place in a source file. Files are named relative to the project root.
struct SourceLocation {
  const char* file = "";
  unsigned line = 0;
  unsigned column = 0;

#if defined(__clang__)
  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          unsigned line = __builtin_LINE(),
                                          unsigned column = __builtin_COLUMN()) {
    return {file, line, column};
  }
#else
  static constexpr SourceLocation current(
      std::source_location where = std::source_location::current()) {
    return {where.file_name(), where.line(), where.column()};
  }
#endif
};

/// Raised by a failed check; carries the failure message and the check's place.
/// Copies share one message: a flooded stream's failure text is large, and
/// the case's captured output shares it too.
class CheckFailure : public std::exception {
 public:
  CheckFailure(std::string message, SourceLocation where)
      : message_(std::make_shared<std::string>(std::move(message))), where_(where) {}

  const std::string& message() const { return *message_; }
  /// The message as shared: the case's captured output keeps it this way and
  /// takes its storage once it holds the last share.
  const std::shared_ptr<std::string>& shared_message() const { return message_; }
  const SourceLocation& where() const { return where_; }
  const char* what() const noexcept override { return message_->c_str(); }

 private:
  std::shared_ptr<std::string> message_;
  SourceLocation where_;
};

/// Raw bytes, as a tool wrote them; shown as a list of byte values. A view:
/// the bytes are a whole stream, not copied for the check.
struct Bytes {
  std::string_view data;
  friend bool operator==(const Bytes&, const Bytes&) = default;
};

// Debug descriptions. Types of other modules add an overload of their own,
// found by argument-dependent lookup.
template <std::integral Integer>
requires(!std::same_as<Integer, bool> && !std::same_as<Integer, char>) std::string
    debug_description(Integer value) {
  return std::to_string(value);
}
/// A text in double quotes, with quotes, backslashes and control characters escaped.
std::string debug_description(std::string_view text);
inline std::string debug_description(const std::string& text) {
  return debug_description(std::string_view(text));
}
inline std::string debug_description(const char* text) {
  return debug_description(std::string_view(text));
}
/// "[1, 2, 3]": the byte values in decimal.
std::string debug_description(const Bytes& bytes);
/// An operating-system error: `Os { code: 2, kind: NotFound, message: "..." }`.
std::string debug_description(const std::error_code& error);
/// The same error as one line of a message: "No such file or directory (os
/// error 2)"; an error of another category than the system's: its message
/// alone.
std::string os_error_text(const std::error_code& error);

/// Ends the case with `message`; the report names `where`.
[[noreturn]] void fail(std::string message, SourceLocation where = SourceLocation::current());

/// Truth check: fails with `message` alone when `condition` is false.
inline void check(bool condition, std::string_view message,
                  SourceLocation where = SourceLocation::current()) {
  if (!condition) fail(std::string(message), where);
}

namespace detail {
// Takes the descriptions by value: the failure text is built inside the
// found value's own storage, which may hold a whole flooded stream.
[[noreturn]] void fail_equality(std::optional<std::string_view> message, std::string found,
                                std::string_view expected, SourceLocation where);
}  // namespace detail

/// Equality check without a message; `found` is shown as left, `expected` as right.
template <class Found, class Expected>
void check_eq(const Found& found, const Expected& expected,
              SourceLocation where = SourceLocation::current()) {
  if (!(found == expected)) {
    detail::fail_equality(std::nullopt, debug_description(found), debug_description(expected),
                          where);
  }
}

/// Equality check with a message of its own.
template <class Found, class Expected>
void check_eq(const Found& found, const Expected& expected, std::string_view message,
              SourceLocation where = SourceLocation::current()) {
  if (!(found == expected)) {
    detail::fail_equality(message, debug_description(found), debug_description(expected), where);
  }
}

/// Requirement on a result, with a label: "<label>: <error>".
[[noreturn]] void fail_with_error(std::string_view label, const std::string& error_description,
                                  SourceLocation where = SourceLocation::current());

/// Requirement on a result, without a label: an unexpected error.
[[noreturn]] void fail_unexpected(const std::string& error_description,
                                  SourceLocation where = SourceLocation::current());

/// Requirement on a present value, with a label: fails with the label alone.
template <class T>
const T& require_value(const std::optional<T>& value, std::string_view label,
                       SourceLocation where = SourceLocation::current()) {
  if (!value) fail(std::string(label), where);
  return *value;
}

/// Requirement on a present value, without a label.
[[noreturn]] void fail_absent(SourceLocation where = SourceLocation::current());

template <class T>
const T& require_value(const std::optional<T>& value,
                       SourceLocation where = SourceLocation::current()) {
  if (!value) fail_absent(where);
  return *value;
}

namespace detail {
/// Writes the failure report of the running case (the runner's part); called
/// by every failing check just before it raises.
void report_check_failure(const CheckFailure& failure);
}  // namespace detail

}  // namespace runner
