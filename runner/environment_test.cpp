#include "runner/environment.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace runner {
namespace {

TEST(Environment, Utf8Validity) {
  struct Row {
    std::string bytes;
    bool valid;
  };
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

TEST(Environment, TellsAbsentNotUnicodeAndUsableApart) {
  ::unsetenv("RUNNER_ENV_TEST");
  EXPECT_EQ(env_setting("RUNNER_ENV_TEST").state, EnvSetting::State::absent);
  ::setenv("RUNNER_ENV_TEST", "", 1);
  EXPECT_EQ(env_setting("RUNNER_ENV_TEST").state, EnvSetting::State::present);
  ::setenv("RUNNER_ENV_TEST", "caf\xc3\xa9", 1);
  const EnvSetting usable = env_setting("RUNNER_ENV_TEST");
  EXPECT_TRUE(usable.is_present());
  EXPECT_EQ(usable.value, "caf\xc3\xa9");
  ::setenv("RUNNER_ENV_TEST", "caf\xe9", 1);
  const EnvSetting latin1 = env_setting("RUNNER_ENV_TEST");
  EXPECT_EQ(latin1.state, EnvSetting::State::not_unicode);
  EXPECT_FALSE(latin1.is_present());
  ::unsetenv("RUNNER_ENV_TEST");
}

}  // namespace
}  // namespace runner
