/*
 * Pins down the edges of trimming, template filling and the containment checks, using literal
 * texts only. Failures are caught as `runner::CheckFailure`, so a check that is meant to fail does
 * not end the test.
 */
#include "tests/golden_live/stream_checks.hpp"

#include <gtest/gtest.h>

namespace golden_live {
namespace {

// The second row mixes two- and three-byte encodings at both ends and keeps the plain space
// between "1" and "2", since trimming stops at the first other character.
TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  const struct {
    std::string_view text;
    std::string_view expected;
  } table[] = {
      {" \t\r\n\v\f2 \r\n", "2"},
      {"\xC2\xA0\xE2\x80\x83"
       "1 2\xE3\x80\x80\xC2\x85",
       "1 2"},                             // no-break, em, ideographic, NEL
      {"\xE2\x80\xA8x\xE2\x80\xA9", "x"},  // line and paragraph separators
      {"\xEF\xBB\xBF"
       "0",
       "\xEF\xBB\xBF"
       "0"},  // a byte-order mark stays
      {"\xE2\x80\x8B"
       "0",
       "\xE2\x80\x8B"
       "0"},  // zero-width space is no space
      {"   ", ""},
      {"", ""},
  };
  for (const auto& row : table) {
    // `PrintToString` escapes the bytes, so a row made of invisible characters can be told apart
    // in a failure.
    EXPECT_EQ(trim_white_space(row.text), row.expected) << ::testing::PrintToString(row.text);
  }
}

// The first case puts a "{}" in the inserted text, which must not be filled in turn.
TEST(FillTemplate, InsertsTheTextUnchangedIntoTheFirstSlotOnly) {
  EXPECT_EQ(fill_template("got: {}", "a \"b\"\n{}"), "got: a \"b\"\n{}");
  EXPECT_EQ(fill_template("{} and {}", "x"), "x and {}");
  EXPECT_EQ(fill_template("no slot", "x"), "no slot");
}

TEST(CheckContains, PassesOnACaseSensitiveSubstringAndFailsWithTheWholeText) {
  EXPECT_NO_THROW(check_contains("error: NO-CONTEXT:testid\n", "NO-CONTEXT:testid", "{}"));
  try {
    // Differs from the output only in the case of its first letter, enough to fail.
    check_contains("usage: lark\n", "Usage", "should contain usage info, got: {}");
    FAIL() << "no failure raised";
  } catch (const runner::CheckFailure& failure) {
    EXPECT_EQ(failure.message(), "should contain usage info, got: usage: lark\n");
  }
}

TEST(CheckContainsAny, PassesWhenAnyNeedleIsPresent) {
  const std::initializer_list<std::string_view> needles = {"unrecognized subcommand", "Usage"};
  EXPECT_NO_THROW(check_contains_any("Usage: lark live", needles, "{}"));
  EXPECT_NO_THROW(check_contains_any("error: unrecognized subcommand 'x'", needles, "{}"));
  // Holds both needles in the wrong case, so neither matches.
  EXPECT_THROW(check_contains_any("usage and Unrecognized Subcommand", needles, "{}"),
               runner::CheckFailure);
}

}  // namespace
}  // namespace golden_live
