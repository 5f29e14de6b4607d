#include "runner/check.hpp"

#include <gtest/gtest.h>

namespace runner {
namespace {

std::string failure_of(void (*body)()) {
  try {
    body();
  } catch (const CheckFailure& failure) {
    return failure.message();
  }
  return "(no failure)";
}

TEST(CheckEq, FailureShowsFoundLeftAndExpectedRight) {
  EXPECT_EQ(failure_of([] { check_eq(1, 0, "exit code mismatch for list_empty"); }),
            "assertion `left == right` failed: exit code mismatch for list_empty\n"
            "  left: 1\n"
            " right: 0");
  EXPECT_EQ(failure_of([] { check_eq(Bytes{"ok\n"}, Bytes{}); }),
            "assertion `left == right` failed\n  left: [111, 107, 10]\n right: []");
}

TEST(CheckEq, HoldingCheckDoesNotRaise) {
  EXPECT_EQ(failure_of([] { check_eq(2, 2); }), "(no failure)");
}

TEST(CheckFailure, CarriesTheCallersLocation) {
  const unsigned line = __LINE__ + 2;
  try {
    check(false, "message");
  } catch (const CheckFailure& failure) {
    EXPECT_EQ(failure.message(), "message");
    EXPECT_EQ(failure.where().line, line);
    EXPECT_STREQ(failure.where().file, "runner/check_test.cpp");
    // Clang names the call's first character, GCC its opening parenthesis.
#if defined(__clang__)
    EXPECT_EQ(failure.where().column, 5u);
#else
    EXPECT_EQ(failure.where().column, 10u);
#endif
  }
}

TEST(DebugDescription, QuotesTextsAndEscapesControlCharacters) {
  EXPECT_EQ(debug_description(std::string_view("a\"b\\c\nd\te\x1b")),
            "\"a\\\"b\\\\c\\nd\\te\\u{1b}\"");
  EXPECT_EQ(debug_description(-7), "-7");
}

}  // namespace
}  // namespace runner
