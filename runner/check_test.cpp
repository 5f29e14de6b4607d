/*
 * Pins down the exact text a failed check raises and the source position it carries. Most tests go
 * through `failure_of`, which runs a body and turns a raised `CheckFailure` into its message, or
 * into a fixed marker when the body returns normally. The rows of `kFailures` feed one
 * parameterized test, so another message is covered by adding a row. Separate tests handle the
 * location, the escaping of text and checks that hold. Expected strings are compared character by
 * character, so line breaks and the alignment of `left` and `right` count.
 */
#include "runner/check.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace runner {
namespace {

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. An exception
// of another type is not caught here; it leaves the helper and GoogleTest reports the running test
// as failed.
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
  // The three characters of "ok\n" are expected as the decimal numbers 111, 107 and 10, not as
  // quoted text, and an empty value still shows its brackets.
  EXPECT_EQ(failure_of([] { check_eq(Bytes{"ok\n"}, Bytes{}); }),
            "assertion `left == right` failed\n  left: [111, 107, 10]\n right: []");
}

TEST(CheckEq, HoldingCheckDoesNotRaise) {
  EXPECT_EQ(failure_of([] { check_eq(2, 2); }), "(no failure)");
}

TEST(CheckFailure, CarriesTheCallersLocation) {
  // The check stands two lines below this one, hence the 2. A line inserted between them makes the
  // expected number wrong.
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
    // With four spaces of indentation `check` starts at column 5 and its parenthesis is character
    // 10, so re-indenting the call or wrapping it changes both expected numbers.
    EXPECT_EQ(failure.where().column, 10u);
#endif
  }
}

TEST(DebugDescription, QuotesTextsAndEscapesControlCharacters) {
  EXPECT_EQ(debug_description(std::string_view("a\"b\\c\nd\te\x1b")),
            "\"a\\\"b\\\\c\\nd\\te\\u{1b}\"");
  EXPECT_EQ(debug_description(-7), "-7");
}

// Has no stream operator and sits on `unsigned char`, so the "enum" row proves that the underlying
// value is shown as the number 1 and not as the character with that code.
enum class Colour : unsigned char { red = 1, blue = 7 };

// Brings its own `operator<<`, which lets the "streamable" row prove that a type's own format
// reaches the message unchanged.
struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Point& point) {
    return out << "Point(" << point.x << ", " << point.y << ")";
  }
};

// `name` becomes the last part of a GoogleTest name, so it must be unique in the table and made of
// letters, digits and underscores.
struct FailureCase {
  const char* name;
  void (*body)();
  const char* message;
};

// Every kind of value a check shows, and every comparison, failing once each.
const FailureCase kFailures[] = {
    {"double", [] { check_eq(0.1 + 0.2, 0.3); },
     "assertion `left == right` failed\n  left: 0.30000000000000004\n right: 0.3"},
    {"whole_double", [] { check_eq(2.0, -1.0); },
     "assertion `left == right` failed\n  left: 2.0\n right: -1.0"},
    {"float", [] { check_eq(0.1f, 0.5f); },
     "assertion `left == right` failed\n  left: 0.1\n right: 0.5"},
    {"bool", [] { check_eq(true, false, "flag"); },
     "assertion `left == right` failed: flag\n  left: true\n right: false"},
    {"char", [] { check_eq('\'', '\n'); },
     "assertion `left == right` failed\n  left: '\\''\n right: '\\n'"},
    {"double_quote_char", [] { check_eq('"', 'a'); },
     "assertion `left == right` failed\n  left: '\"'\n right: 'a'"},
    {"enum", [] { check_eq(Colour::red, Colour::blue); },
     "assertion `left == right` failed\n  left: 1\n right: 7"},
    {"vector",
     [] {
       check_eq(std::vector<int>{1, 2}, std::vector<int>{});
     },
     "assertion `left == right` failed\n  left: [1, 2]\n right: []"},
    {"optional_text",
     [] { check_eq(std::optional<std::string>("a"), std::optional<std::string>()); },
     "assertion `left == right` failed\n  left: Some(\"a\")\n right: None"},
    {"optional_against_nullopt", [] { check_eq(std::optional<int>(3), std::nullopt); },
     "assertion `left == right` failed\n  left: Some(3)\n right: None"},
    {"map",
     [] {
       // A map entry is a pair, so the expected text is a list in brackets that holds a tuple in
       // parentheses.
       check_eq(std::map<int, std::string>{{1, "a"}}, std::map<int, std::string>{});
     },
     "assertion `left == right` failed\n  left: [(1, \"a\")]\n right: []"},
    {"tuple", [] { check_eq(std::tuple(1, 'x', 2.5), std::tuple(1, 'y', 2.5)); },
     "assertion `left == right` failed\n  left: (1, 'x', 2.5)\n right: (1, 'y', 2.5)"},
    {"nested",
     [] {
       // Reading an element of a `std::vector<bool>` gives a proxy object or a plain copy, not a
       // reference to a `bool`; the row makes sure such elements still show as `true` and `false`.
       check_eq(std::vector<std::vector<bool>>{{true}}, std::vector<std::vector<bool>>{{false}});
     },
     "assertion `left == right` failed\n  left: [[true]]\n right: [[false]]"},
    {"streamable",
     [] {
       check_eq(Point{1, 2}, Point{3, 4});
     },
     "assertion `left == right` failed\n  left: Point(1, 2)\n right: Point(3, 4)"},
    {"ne", [] { check_ne(2, 2); }, "assertion `left != right` failed\n  left: 2\n right: 2"},
    {"ne_with_message", [] { check_ne(std::string("a"), std::string("a"), "fresh name"); },
     "assertion `left != right` failed: fresh name\n  left: \"a\"\n right: \"a\""},
    {"lt", [] { check_lt(3, 3); }, "assertion `left < right` failed\n  left: 3\n right: 3"},
    {"le", [] { check_le(4.5, 3.0); },
     "assertion `left <= right` failed\n  left: 4.5\n right: 3.0"},
    {"gt", [] { check_gt(3, 3, "growth"); },
     "assertion `left > right` failed: growth\n  left: 3\n right: 3"},
    {"ge", [] { check_ge('a', 'b'); },
     "assertion `left >= right` failed\n  left: 'a'\n right: 'b'"},
    {"near", [] { check_near(1.5, 2.0, 0.25); },
     "assertion `|left - right| <= 0.25` failed\n  left: 1.5\n right: 2.0"},
    {"near_with_message", [] { check_near(1.0f, 1.5f, 0.1f, "gain"); },
     "assertion `|left - right| <= 0.1` failed: gain\n  left: 1.0\n right: 1.5"},
    {"near_nan", [] { check_near(std::nan(""), std::nan(""), 1.0); },
     "assertion `|left - right| <= 1.0` failed\n  left: nan\n right: nan"},
    {"throws_nothing", [] { check_throws<std::runtime_error>([] {}); },
     "expected an exception of type std::runtime_error, but none was thrown"},
    {"throws_another",
     [] { check_throws<std::runtime_error>([] { throw std::logic_error("no \"x\""); }); },
     "expected an exception of type std::runtime_error, but got std::logic_error(\"no "
     "\\\"x\\\"\")"},
    {"throws_a_non_standard_exception", [] { check_throws<std::exception>([] { throw 7; }); },
     "expected an exception of type std::exception, but got an exception that is not a "
     "std::exception"},
    {"nothrow", [] { check_nothrow([] { throw std::out_of_range("index 3"); }); },
     "expected no exception, but got std::out_of_range(\"index 3\")"},
    // A failed check inside the code is the case's failure, never the exception looked for.
    {"check_inside_throws", [] { check_throws<std::exception>([] { check(false, "inner"); }); },
     "inner"},
    {"check_inside_nothrow", [] { check_nothrow([] { check(false, "inner"); }); }, "inner"},
};

// Adds no state of its own; it ties `FailureCase` to the suite as the parameter type that
// `GetParam` returns.
class CheckFailsWithBothValues : public testing::TestWithParam<FailureCase> {};

// A body that raises nothing yields "(no failure)", which equals no row's message, so a check that
// wrongly holds fails here too.
TEST_P(CheckFailsWithBothValues, ShowsTheExactText) {
  EXPECT_EQ(failure_of(GetParam().body), GetParam().message);
}

// Names an instance after its row instead of its index, which gives for example
// `Checks/CheckFailsWithBothValues.ShowsTheExactText/near_nan`.
INSTANTIATE_TEST_SUITE_P(Checks, CheckFailsWithBothValues, testing::ValuesIn(kFailures),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Checks, HoldingChecksDoNotRaise) {
  // The checks share one body, so the first one that raises ends it, and its message then appears
  // in place of the marker and tells which check it was.
  EXPECT_EQ(failure_of([] {
              check_eq(0.5, 0.5);
              // The two sides have different types here: an optional text is compared with a plain
              // string literal.
              check_eq(std::optional<std::string>("a"), "a");
              check_eq(std::vector<int>{1}, std::vector<int>{1});
              check_ne(true, false);
              check_lt(1, 2);
              check_le(2, 2);
              check_gt('b', 'a');
              check_ge(2.0, 2.0);
              check_near(1.0, 1.1, 0.125);
              // Here the left value is the larger one, the reverse of the line before, so the pair
              // covers both signs of the difference.
              check_near(1.0, 0.9, 0.125, "below");
              // Infinity minus infinity is NaN, and NaN <= 0.0 is false, so a comparison of the
              // difference alone would reject two equal infinities. This line requires them to
              // count as near.
              check_near(INFINITY, INFINITY, 0.0);
              // `std::overflow_error` derives from `std::runtime_error`, so a derived type must
              // satisfy the check as a `catch` by reference would.
              check_throws<std::runtime_error>([] { throw std::overflow_error("derived"); });
              check_nothrow([] {});
            }),
            "(no failure)");
}

}  // namespace
}  // namespace runner
