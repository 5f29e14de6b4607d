/*
 * Pins down the UTF-8 functions with tables of byte strings and expected results. The lossy
 * decoder is tested twice: by named, parameterized cases, and by a table that also ties it to the
 * validity check. That second table and the XML one build expected texts with with_fffd, which
 * states how many replacement characters a row must yield. The encoder is checked on its own, byte
 * for byte.
 */
#include "text/utf8.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "test_support/row_name.hpp"

namespace text {
namespace {

// One decoder case. The views do not own their bytes, so they must point at storage that outlives
// the test, as the string literals below do.
struct LossyCase {
  const char* name;
  std::string_view bytes;
  std::string_view text;
};

// Spelled out here and not taken from the header's constant, so a change to that constant makes
// these tests fail.
constexpr std::string_view kFffd = "\xEF\xBF\xBD";

class Utf8LossyTest : public testing::TestWithParam<LossyCase> {};

// The expected counts follow from where the scan stops. E0 80 80 fails at its second byte, so each
// of the three bytes is replaced alone; F0 9F 98 runs out of input after three fitting bytes and
// gets a single replacement.
TEST_P(Utf8LossyTest, ReplacesEachMaximalIllFormedSubpartOnce) {
  EXPECT_EQ(utf8_lossy(GetParam().bytes), GetParam().text) << GetParam().name;
}

using namespace std::string_view_literals;

// The sv suffix keeps the NUL inside the second case; a plain literal would be cut to "a" on both
// sides and the case would prove nothing about NUL.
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
        LossyCase{"lead after cut sequence", "\xE2\xC3\xA9"sv, "\xEF\xBF\xBD\xC3\xA9"sv}),
    test_support::RowName());

// F4 8F BF BF, the last code point, must pass and F4 90 80 80, the first value past it, must fail:
// together they fix the second byte's upper limit after F4.
TEST(Utf8ValidityTest, RejectsEveryIllFormedSequence) {
  struct Row {
    std::string bytes;
    bool valid;
  };
  // The last row gives its length explicitly, since a string made from the bare literal would stop
  // at the NUL.
  const Row rows[] = {
      {"", true},
      {"plain ascii", true},
      {"caf\xc3\xa9", true},
      {"\xe2\x82\xac", true},      // euro sign
      {"\xf0\x9f\x98\x80", true},  // emoji
      {"\xf4\x8f\xbf\xbf", true},  // U+10FFFF
      {"\xff", false},
      {"\xc3", false},              // cut short
      {"\xc0\xaf", false},          // overlong
      {"\xe0\x80\xaf", false},      // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xe2\x28\xa1", false},      // bad continuation
      {std::string("a\0b", 3), true},
  };
  for (const Row& row : rows) EXPECT_EQ(is_valid_utf8(row.bytes), row.valid) << row.bytes;
}

// Joins `before`, `count` replacement characters and `after`: with_fffd("a", 2, "b") is a, two
// U+FFFD, then b. A count of 0 adds none.
std::string with_fffd(std::string_view before, int count, std::string_view after) {
  std::string text(before);
  for (int i = 0; i < count; ++i) text += kFffd;
  return text + std::string(after);
}

TEST(Utf8LossyAndValidityTest, ReplaceExactlyWhatIsNotValid) {
  // Where a b follows an escape the literal is split, because b is a hex digit and would be read
  // as part of the escape.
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
    EXPECT_EQ(utf8_lossy(row.bytes), row.expected) << ::testing::PrintToString(row.bytes);
    // Decoding changes a text exactly when it is ill-formed, so the expected text also gives the
    // validity answer and the rows need no separate flag.
    EXPECT_EQ(is_valid_utf8(row.bytes), row.bytes == row.expected)
        << ::testing::PrintToString(row.bytes);
  }
}

// Each length at both of its ends, and a surrogate, which the Windows
// environment keeps as the three bytes of its value.
TEST(AppendUtf8Test, EncodesEachCodePointInTheFewestBytes) {
  // The pairs 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF and 0x10000 lie on either side of a change in
  // length, so a limit that is off by one gives the wrong number of bytes.
  const struct {
    char32_t code_point;
    std::string_view bytes;
  } table[] = {
      {U'\0', std::string_view("\0", 1)},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFD, kFffd},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xED\xA0\x80"},
  };
  for (const auto& row : table) {
    // Starting from a non-empty string shows that the bytes are appended and what was there is
    // kept.
    std::string bytes = "x";
    append_utf8(bytes, row.code_point);
    EXPECT_EQ(bytes, "x" + std::string(row.bytes))
        << std::hex << static_cast<std::uint32_t>(row.code_point);
  }
}

// The second rule keeps what UTF-8 and XML both carry, and replaces each
// character XML 1.0 forbids after the bytes are decoded by the first.
TEST(XmlLossyTest, ReplacesWhatXmlCannotCarryOnTopOfIllFormedUtf8) {
  // The rows for U+FFFE and U+FFFF differ from the kept U+FFFC and U+FFFD only in the third byte,
  // so a check of EF BF alone would fail. In the row with FF 01, each rule adds one replacement:
  // FF while decoding, 01 afterwards.
  const struct {
    std::string_view bytes;
    std::string expected;
  } table[] = {
      {"tab\t line\n return\r", "tab\t line\n return\r"},
      {std::string_view("a\0b", 3), with_fffd("a", 1, "b")},
      {"\x01\x08\x0B\x0C\x1B\x1F", with_fffd("", 6, "")},
      {"\x7F stays", "\x7F stays"},
      {"\xEF\xBF\xBE\xEF\xBF\xBF", with_fffd("", 2, "")},          // U+FFFE and U+FFFF
      {"\xEF\xBF\xBD \xEF\xBF\xBC", "\xEF\xBF\xBD \xEF\xBF\xBC"},  // U+FFFD and U+FFFC stay
      {"\xEF\xBF", with_fffd("", 1, "")},  // cut short: the first rule's one replacement
      {"bad \xFF\x01", with_fffd("bad ", 2, "")},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
  };
  for (const auto& row : table) {
    EXPECT_EQ(xml_lossy(row.bytes), row.expected) << ::testing::PrintToString(row.bytes);
  }
}

}  // namespace
}  // namespace text
