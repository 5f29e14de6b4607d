/*
 * Runs is_valid_utf8 over a table of byte strings, each with the verdict it must give, so a new
 * case is one more row.
 */
#include "runner/environment.hpp"

#include <gtest/gtest.h>

namespace runner {
namespace {

TEST(Environment, Utf8Validity) {
  struct Row {
    std::string bytes;
    bool valid;
  };
  // The last row gives its length, 3, because a plain literal would end at the zero byte and drop
  // the "b".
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

}  // namespace
}  // namespace runner
