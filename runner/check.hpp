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
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <ranges>
#include <sstream>  // std::ostringstream, for types with an operator<<
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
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

/// Raised by `skip`. Not a `std::exception`, so that a case's own
/// `catch (const std::exception&)` lets it through to the runner.
class CaseSkipped {
 public:
  explicit CaseSkipped(std::string reason) : reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

/// Ends the running case as ignored, with `reason` as its ignore message (a
/// tool it needs is missing, say): every report shows it as an ignored case.
/// Call it on the case's own thread. What the case printed before is
/// dropped, and it does not run again under RUNNER_RETRIES.
[[noreturn]] inline void skip(std::string reason) {
  throw CaseSkipped(std::move(reason));
}

/// Truth check: fails with `message` alone when `condition` is false.
inline void check(bool condition, std::string_view message,
                  SourceLocation where = SourceLocation::current()) {
  if (!condition) fail(std::string(message), where);
}

namespace detail {
std::string describe_bool(bool value);
/// 'a', escaped as a text's characters are, with `'` escaped in place of `"`.
std::string describe_char(char value);
/// The shortest text that reads back as the same value; a whole number ends in ".0".
std::string describe_floating(float value);
std::string describe_floating(double value);
std::string describe_floating(long double value);

// A type without a description stops the build here, with the type named on
// the line of the failed assertion (or the note just after it).
template <class T>
inline constexpr bool kPrintable = false;

template <class T>
concept HasDebugDescription = requires(const T& value) {
  { debug_description(value) } -> std::convertible_to<std::string>;
};
template <class T>
concept Streamable = requires(std::ostream& out, const T& value) {
  out << value;
};
template <class T>
concept TupleLike = requires {
  std::tuple_size<T>::value;
};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
}  // namespace detail

/// The debug description of any value a check shows: the value's own
/// `debug_description` overload when it has one (found by argument-dependent
/// lookup); else `true`/`false`, a character in single quotes, a floating-point
/// number; else what its `operator<<` writes; else an enumerator as its number,
/// `None` or `Some(<value>)` for an optional, "[a, b]" for a container and
/// "(a, b)" for a tuple or pair, each element described the same way.
template <class T>
std::string description_of(const T& value) {
  if constexpr (detail::HasDebugDescription<T>) {
    return debug_description(value);
  } else if constexpr (std::same_as<T, bool>) {
    return detail::describe_bool(value);
  } else if constexpr (std::same_as<T, char>) {
    return detail::describe_char(value);
  } else if constexpr (std::floating_point<T>) {
    return detail::describe_floating(value);
  } else if constexpr (detail::Streamable<T>) {
    std::ostringstream out;
    out << value;
    return std::move(out).str();
  } else if constexpr (std::is_enum_v<T>) {
    // Unary plus shows a character-sized underlying type as a number.
    return std::to_string(+static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::same_as<T, std::nullopt_t>) {
    return "None";
  } else if constexpr (detail::IsOptional<T>::value) {
    return value ? "Some(" + description_of(*value) + ")" : "None";
  } else if constexpr (std::ranges::input_range<const T>) {
    std::string out = "[";
    for (const auto& element : value) {
      if (out.size() > 1) out += ", ";
      out += description_of(element);
    }
    return out + "]";
  } else if constexpr (detail::TupleLike<T>) {
    std::string out = "(";
    std::apply(
        [&out](const auto&... elements) {
          ((out += (out.size() > 1 ? ", " : "") + description_of(elements)), ...);
        },
        value);
    return out + ")";
  } else {
    static_assert(detail::kPrintable<T>,
                  "a check cannot show a value of this type: give it a debug_description "
                  "overload or an operator<<");
    return {};
  }
}

namespace detail {
// Takes the descriptions by value: the failure text is built inside the
// found value's own storage, which may hold a whole flooded stream.
// `relation` is the comparison that failed, as "left == right".
[[noreturn]] void fail_comparison(std::string_view relation,
                                  std::optional<std::string_view> message, std::string found,
                                  std::string_view expected, SourceLocation where);

template <class Found, class Expected>
void check_relation(bool holds, std::string_view relation, const Found& found,
                    const Expected& expected, std::optional<std::string_view> message,
                    SourceLocation where) {
  if (!holds) {
    fail_comparison(relation, message, description_of(found), description_of(expected), where);
  }
}
}  // namespace detail

/// Equality check without a message; `found` is shown as left, `expected` as right.
template <class Found, class Expected>
void check_eq(const Found& found, const Expected& expected,
              SourceLocation where = SourceLocation::current()) {
  detail::check_relation(found == expected, "left == right", found, expected, std::nullopt, where);
}

/// Equality check with a message of its own.
template <class Found, class Expected>
void check_eq(const Found& found, const Expected& expected, std::string_view message,
              SourceLocation where = SourceLocation::current()) {
  detail::check_relation(found == expected, "left == right", found, expected, message, where);
}

// The other comparisons, each with and without a message, shown as check_eq
// shows its values: "assertion `left != right` failed", and so on.
#define RUNNER_DETAIL_COMPARISON_CHECK(name, op)                                                   \
  template <class Found, class Expected>                                                           \
  void name(const Found& found, const Expected& expected,                                          \
            SourceLocation where = SourceLocation::current()) {                                    \
    detail::check_relation(found op expected, "left " #op " right", found, expected, std::nullopt, \
                           where);                                                                 \
  }                                                                                                \
  template <class Found, class Expected>                                                           \
  void name(const Found& found, const Expected& expected, std::string_view message,                \
            SourceLocation where = SourceLocation::current()) {                                    \
    detail::check_relation(found op expected, "left " #op " right", found, expected, message,      \
                           where);                                                                 \
  }
RUNNER_DETAIL_COMPARISON_CHECK(check_ne, !=)
RUNNER_DETAIL_COMPARISON_CHECK(check_lt, <)
RUNNER_DETAIL_COMPARISON_CHECK(check_le, <=)
RUNNER_DETAIL_COMPARISON_CHECK(check_gt, >)
RUNNER_DETAIL_COMPARISON_CHECK(check_ge, >=)
#undef RUNNER_DETAIL_COMPARISON_CHECK

/// Nearness check for floating point: holds when `found` equals `expected` or
/// lies within `tolerance` of it; fails with "assertion `|left - right| <=
/// <tolerance>` failed" and both values. A NaN is near nothing.
namespace detail {
template <std::floating_point Number>
void check_nearness(Number found, Number expected, Number tolerance,
                    std::optional<std::string_view> message, SourceLocation where) {
  const Number distance = found > expected ? found - expected : expected - found;
  if (found == expected || distance <= tolerance) return;
  fail_comparison("|left - right| <= " + description_of(tolerance), message, description_of(found),
                  description_of(expected), where);
}
}  // namespace detail

/// Nearness check for floating point: holds when `found` equals `expected` or
/// lies within `tolerance` of it; else fails as check_eq does, with
/// "assertion `|left - right| <= <tolerance>` failed". A NaN is near nothing.
template <std::floating_point Number>
void check_near(Number found, std::type_identity_t<Number> expected,
                std::type_identity_t<Number> tolerance,
                SourceLocation where = SourceLocation::current()) {
  detail::check_nearness(found, expected, tolerance, std::nullopt, where);
}

template <std::floating_point Number>
void check_near(Number found, std::type_identity_t<Number> expected,
                std::type_identity_t<Number> tolerance, std::string_view message,
                SourceLocation where = SourceLocation::current()) {
  detail::check_nearness(found, expected, tolerance, message, where);
}

namespace detail {
/// The C++ name of a type, as "std::runtime_error".
std::string type_name(const std::type_info& type);
/// The exception now being handled, as "std::runtime_error(\"what\")", or
/// "an exception that is not a std::exception".
std::string current_exception_description();
[[noreturn]] void fail_not_thrown(const std::type_info& expected, SourceLocation where);
[[noreturn]] void fail_thrown(const std::type_info* expected, SourceLocation where);
}  // namespace detail

/// Throw check: `code()` must throw an `Exception` (or a type derived from
/// it). Fails with "expected an exception of type <E>, but none was thrown"
/// or "..., but got <the exception>". A failed check or a `skip` inside
/// `code` is not caught: it ends the case as it would anywhere.
template <class Exception, std::invocable Code>
void check_throws(Code&& code, SourceLocation where = SourceLocation::current()) {
  try {
    std::forward<Code>(code)();
  } catch (const CheckFailure&) {
    throw;
  } catch (const CaseSkipped&) {
    throw;
  } catch (const Exception&) {
    return;
  } catch (...) {
    detail::fail_thrown(&typeid(Exception), where);
  }
  detail::fail_not_thrown(typeid(Exception), where);
}

/// No-throw check: `code()` must return normally. Fails with "expected no
/// exception, but got <the exception>"; a failed check or a `skip` inside
/// `code` is not caught.
template <std::invocable Code>
void check_nothrow(Code&& code, SourceLocation where = SourceLocation::current()) {
  try {
    std::forward<Code>(code)();
  } catch (const CheckFailure&) {
    throw;
  } catch (const CaseSkipped&) {
    throw;
  } catch (...) {
    detail::fail_thrown(nullptr, where);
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
