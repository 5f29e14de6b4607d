/*
 * Checks the escaper against a table of inputs and their exact outputs, both for what must be
 * escaped and for what must pass through.
 */
#include "text/json_escape.hpp"

#include <gtest/gtest.h>

namespace text {
namespace {

using namespace std::string_view_literals;

TEST(JsonEscapeTest, EscapesQuoteBackslashAndControlBytes) {
  struct Case {
    std::string_view text;
    std::string_view escaped;
  };
  // The sv suffix keeps each literal's full length; without it the row that starts with \0 would
  // end at that NUL and test only empty text.
  const Case cases[] = {
      {"plain text"sv, "plain text"sv},
      {"say \"hi\""sv, "say \\\"hi\\\""sv},
      {"tests\\golden_live.cpp"sv, "tests\\\\golden_live.cpp"sv},
      {"\b\t\n\f\r"sv, "\\b\\t\\n\\f\\r"sv},
      {"\0\x01\x07"sv, "\\u0000\\u0001\\u0007"sv},
      {"\x0B\x0E\x1A\x1F"sv, "\\u000b\\u000e\\u001a\\u001f"sv},
      {"\x7F"sv, "\\u007f"sv},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80"sv, "caf\xC3\xA9 \xF0\x9F\x98\x80"sv},
      {"/ and ' stay"sv, "/ and ' stay"sv},
      {"\xFF\xC3 as they are"sv, "\xFF\xC3 as they are"sv},
  };
  for (const Case& c : cases) EXPECT_EQ(json_escape(c.text), c.escaped) << c.escaped;
}

}  // namespace
}  // namespace text
