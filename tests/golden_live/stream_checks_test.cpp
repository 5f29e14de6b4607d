#include "tests/golden_live/stream_checks.hpp"

#include <gtest/gtest.h>

namespace golden_live {
namespace {

constexpr std::string_view kFffd = "\xEF\xBF\xBD";

std::string with_fffd(std::string_view before, int count, std::string_view after) {
  std::string text(before);
  for (int i = 0; i < count; ++i) text += kFffd;
  return text + std::string(after);
}

TEST(DecodeUtf8Lossy, ReplacesEachMaximalIllFormedSubpartOnce) {
  const struct {
    std::string_view bytes;
    std::string expected;
  } table[] = {
      {"plain ascii", "plain ascii"},
      {"caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       with_fffd("a", 1, "b")},
      {"a\x80\x80"
       "b",
       with_fffd("a", 2, "b")},  // lone continuations: one each
      {"a\xE2\x82"
       "b",
       with_fffd("a", 1, "b")},                    // truncated sequence: one
      {"a\xE2\x82", with_fffd("a", 1, "")},        // truncated at the end
      {"\xC0\xAF", with_fffd("", 2, "")},          // overlong lead never starts one
      {"\xE0\x80\xAF", with_fffd("", 3, "")},      // overlong three-byte form
      {"\xED\xA0\x80", with_fffd("", 3, "")},      // surrogate
      {"\xF4\x90\x80\x80", with_fffd("", 4, "")},  // above U+10FFFF
      {"\xF0\x9F\x98"
       "x",
       with_fffd("", 1, "x")},  // three of four bytes
      {"\xF5\x80", with_fffd("", 2, "")},
  };
  for (const auto& row : table) {
    EXPECT_EQ(decode_utf8_lossy(row.bytes), row.expected) << ::testing::PrintToString(row.bytes);
    EXPECT_EQ(is_valid_utf8(row.bytes), row.bytes == row.expected)
        << ::testing::PrintToString(row.bytes);
  }
}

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
    EXPECT_EQ(trim_white_space(row.text), row.expected) << ::testing::PrintToString(row.text);
  }
}

TEST(FillTemplate, InsertsTheTextUnchangedIntoTheFirstSlotOnly) {
  EXPECT_EQ(fill_template("got: {}", "a \"b\"\n{}"), "got: a \"b\"\n{}");
  EXPECT_EQ(fill_template("{} and {}", "x"), "x and {}");
  EXPECT_EQ(fill_template("no slot", "x"), "no slot");
}

TEST(CheckContains, PassesOnACaseSensitiveSubstringAndFailsWithTheWholeText) {
  EXPECT_NO_THROW(check_contains("error: NO-CONTEXT:testid\n", "NO-CONTEXT:testid", "{}"));
  try {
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
  EXPECT_THROW(check_contains_any("usage and Unrecognized Subcommand", needles, "{}"),
               runner::CheckFailure);
}

}  // namespace
}  // namespace golden_live
