// Each check form made to fail on purpose; every case is marked as expected
// to fail with the exact text its check produces, so the run proves the
// texts the user guide shows.

#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "runner/case.hpp"
#include "runner/check.hpp"

// [check_eq with a message]
using runner::ExpectedFailureKind;  // for the attributes of every case below

RUNNER_CASE(equality_with_message) {
  runner::check_eq(1 + 1, 3, "sum of one and one");
}
// The adjacent literals join into one text of three lines. Two spaces before "left" and one before
// "right" make the values line up.
RUNNER_ATTRIBUTES(equality_with_message,
                  {.expected_failure = {ExpectedFailureKind::containing,
                                        "assertion `left == right` failed: sum of one and one\n"
                                        "  left: 2\n"
                                        " right: 3"}});
// [check_eq with a message]

// [check_eq without a message]
RUNNER_CASE(equality_of_texts) {
  runner::check_eq(std::string("ok\n"), std::string(""));
}
// With no message the first line ends after "failed", without a colon. The line feed in the left
// value is printed as a backslash and an n inside quotes, so the value stays on one line; the
// literal here escapes both once more.
RUNNER_ATTRIBUTES(equality_of_texts, {.expected_failure = {ExpectedFailureKind::containing,
                                                           "assertion `left == right` failed\n"
                                                           "  left: \"ok\\n\"\n"
                                                           " right: \"\""}});
// [check_eq without a message]

// [check_eq on any printable type]
RUNNER_CASE(equality_of_containers) {
  // The vectors agree in their first element and differ in length, which is enough to make them
  // unequal.
  runner::check_eq(std::vector<double>{0.5, 2.0}, std::vector<double>{0.5});
}
// A whole double keeps its ".0", so 2.0 is not printed as 2.
RUNNER_ATTRIBUTES(equality_of_containers, {.expected_failure = {ExpectedFailureKind::containing,
                                                                "assertion `left == right` failed\n"
                                                                "  left: [0.5, 2.0]\n"
                                                                " right: [0.5]"}});
// [check_eq on any printable type]

// [ordering]
RUNNER_CASE(ordering) {
  // Both optionals hold a value, so the values themselves are compared: 4 < 3 is false.
  runner::check_lt(std::optional<int>(4), std::optional<int>(3), "queue length");
}
RUNNER_ATTRIBUTES(ordering, {.expected_failure = {ExpectedFailureKind::containing,
                                                  "assertion `left < right` failed: queue length\n"
                                                  "  left: Some(4)\n"
                                                  " right: Some(3)"}});
// [ordering]

// [check_near]
RUNNER_CASE(nearness) {
  // The product is about 0.05 away from 0.25, five times the tolerance of 0.01.
  runner::check_near(0.1 * 3, 0.25, 0.01);
}
// The tolerance stands in the condition itself, and the left value is printed with enough digits
// to show the rounding in 0.1 * 3.
RUNNER_ATTRIBUTES(nearness, {.expected_failure = {ExpectedFailureKind::containing,
                                                  "assertion `|left - right| <= 0.01` failed\n"
                                                  "  left: 0.30000000000000004\n"
                                                  " right: 0.25"}});
// [check_near]

// [check_throws]
RUNNER_CASE(throwing) {
  // This check passes: at(0) on an empty vector throws std::out_of_range, so the case goes on to
  // the next line.
  runner::check_throws<std::out_of_range>([] { return std::vector<int>{}.at(0); });
  // This is the check that fails, as std::stoi("12") returns 12. The expected text names
  // std::invalid_argument, so a failure of the check above would not match it.
  runner::check_throws<std::invalid_argument>([] { return std::stoi("12"); });
}
RUNNER_ATTRIBUTES(throwing,
                  {.expected_failure = {ExpectedFailureKind::containing,
                                        "expected an exception of type std::invalid_argument, "
                                        "but none was thrown"}});
// [check_throws]

// [check_nothrow]
RUNNER_CASE(not_throwing) {
  runner::check_nothrow([] { return std::stoi("twelve"); });
}
// The part in parentheses is the exception's what(), whose wording belongs to the standard
// library; "stoi" is what libstdc++ gives.
RUNNER_ATTRIBUTES(not_throwing, {.expected_failure = {ExpectedFailureKind::containing,
                                                      "expected no exception, but got "
                                                      "std::invalid_argument(\"stoi\")"}});
// [check_nothrow]

// [check]
RUNNER_CASE(truth) {
  runner::check(false, "the door should be open");
}
RUNNER_ATTRIBUTES(truth, {.expected_failure = {ExpectedFailureKind::containing,
                                               "the door should be open"}});
// [check]

// [fail_with_error]
RUNNER_CASE(result_with_label) {
  // In the generic category 2 is the errno value ENOENT, hence the kind NotFound in the expected
  // text.
  const std::error_code error(2, std::generic_category());
  runner::fail_with_error("failed to open the input", runner::debug_description(error));
}
RUNNER_ATTRIBUTES(result_with_label,
                  {.expected_failure = {ExpectedFailureKind::containing,
                                        "failed to open the input: Os { code: 2, kind: NotFound, "
                                        "message: \"No such file or directory\" }"}});
// [fail_with_error]

// [fail_unexpected]
RUNNER_CASE(result_without_label) {
  // 13 is EACCES. With no label given, the fixed phrase "a required result held an error" stands
  // before the colon.
  runner::fail_unexpected(runner::debug_description(std::error_code(13, std::generic_category())));
}
RUNNER_ATTRIBUTES(result_without_label,
                  {.expected_failure = {ExpectedFailureKind::containing,
                                        "a required result held an error: Os { code: 13, kind: "
                                        "PermissionDenied, message: \"Permission denied\" }"}});
// [fail_unexpected]

// [require_value]
RUNNER_CASE(value_with_label) {
  const std::optional<int> port;
  // The optional holds nothing, and the label alone is the expected text.
  runner::require_value(port, "a port in the settings");
}
RUNNER_ATTRIBUTES(value_with_label, {.expected_failure = {ExpectedFailureKind::containing,
                                                          "a port in the settings"}});

RUNNER_CASE(value_without_label) {
  const std::optional<int> port;
  runner::require_value(port);
}
// Without a label a fixed phrase stands in.
RUNNER_ATTRIBUTES(value_without_label, {.expected_failure = {ExpectedFailureKind::containing,
                                                             "a required value was absent"}});
// [require_value]
