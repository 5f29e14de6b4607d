/*
 * Checks utf8_lossy against a table of byte strings, one test per row, from empty and valid input
 * to stray, overlong, out-of-range and truncated sequences.
 */
#include "runner/utf8_text.hpp"

#include <gtest/gtest.h>

namespace runner {
namespace {

struct LossyCase {
  const char* what;
  std::string_view bytes;
  std::string_view text;
};

constexpr std::string_view kFffd = "\xEF\xBF\xBD";

class Utf8LossyTest : public testing::TestWithParam<LossyCase> {};

TEST_P(Utf8LossyTest, ReplacesEachMaximalIllFormedSubpartOnce) {
  EXPECT_EQ(utf8_lossy(GetParam().bytes), GetParam().text) << GetParam().what;
}

using namespace std::string_view_literals;

// The sv suffix keeps each literal's full length, so the row with a NUL holds three bytes instead
// of ending at the first. In the surrogate row, ED allows a second byte up to 9F only, so A0 is
// not taken with it: ED, A0 and 80 each give a replacement. F0 9F 98 is a good start of a longer
// sequence, so the three bytes give just one.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8LossyTest,
    testing::Values(
        LossyCase{"empty", ""sv, ""sv}, LossyCase{"ascii and nul", "a\0b"sv, "a\0b"sv},
        LossyCase{"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"sv,
                  "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"sv},
        LossyCase{"stray continuation", "a\x80z"sv, "a\xEF\xBF\xBDz"sv},
        LossyCase{"byte never used", "\xFF"sv, kFffd},
        LossyCase{"overlong two bytes", "\xC0\x80"sv, "\xEF\xBF\xBD\xEF\xBF\xBD"sv},
        LossyCase{"overlong three bytes", "\xE0\x80\x80"sv,
                  "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"sv},
        LossyCase{"surrogate", "\xED\xA0\x80"sv, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"sv},
        LossyCase{"above U+10FFFF", "\xF4\x90\x80\x80"sv,
                  "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"sv},
        LossyCase{"cut short at the end", "ok\xF0\x9F\x98"sv, "ok\xEF\xBF\xBD"sv},
        LossyCase{"cut short before ascii", "\xE2\x82z"sv, "\xEF\xBF\xBDz"sv},
        LossyCase{"lead after cut sequence", "\xE2\xC3\xA9"sv, "\xEF\xBF\xBD\xC3\xA9"sv}));

}  // namespace
}  // namespace runner
