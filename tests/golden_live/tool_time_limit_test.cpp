/*
 * Checks the reading of the time limit from the setting's text to one of three results: no limit,
 * a limit or an error line. Each case puts its value in place through a scoped setting before
 * calling the reader, which looks the setting up at call time. The last test needs no setting,
 * since it passes a limit straight to the message function.
 */
#include "tests/golden_live/tool_time_limit.hpp"

#include <gtest/gtest.h>

#include "runner/settings.hpp"
#include "tests/golden_live/suite_settings.hpp"

namespace golden_live {
namespace {

TEST(ToolTimeLimit, UnsetOrEmptyMeansNoLimit) {
  for (const std::optional<std::string>& value :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    const runner::ScopedProcessSettings setting(
        runner::one_setting(kToolTimeoutSetting.name, value));
    const auto read = tool_time_limit();
    // Fatal, because std::get on the next line throws if the variant holds the error.
    ASSERT_TRUE(std::holds_alternative<std::optional<ToolTimeLimit>>(read));
    EXPECT_FALSE(std::get<std::optional<ToolTimeLimit>>(read).has_value());
  }
}

TEST(ToolTimeLimit, SecondsWithAnOptionalFractionRoundUpToAMillisecond) {
  // The 0.0001 row pins the rounding: 0.1 ms becomes 1 ms, where truncation would give 0. The last
  // row is the upper bound itself, still accepted.
  const struct {
    const char* value;
    std::chrono::milliseconds limit;
  } table[] = {{"2", std::chrono::seconds(2)},
               {"0.5", std::chrono::milliseconds(500)},
               {"0.0001", std::chrono::milliseconds(1)},
               {"007", std::chrono::seconds(7)},
               {"1000000", std::chrono::seconds(1000000)}};
  for (const auto& row : table) {
    const runner::ScopedProcessSettings setting(
        runner::one_setting(kToolTimeoutSetting.name, row.value));
    const auto read = tool_time_limit();
    ASSERT_TRUE(std::holds_alternative<std::optional<ToolTimeLimit>>(read)) << row.value;
    const auto& limit = std::get<std::optional<ToolTimeLimit>>(read);
    ASSERT_TRUE(limit.has_value()) << row.value;
    EXPECT_EQ(limit->limit, row.limit) << row.value;
    // The text stays as written: "007" is kept although its limit is 7 s.
    EXPECT_EQ(limit->seconds, row.value);
  }
}

TEST(ToolTimeLimit, ABadValueIsAnErrorLineThatQuotesIt) {
  // "0" and "0.000" parse but are not positive; "1000000.5" and the run of nines parse but exceed
  // the bound. The others fail in the parser.
  for (const char* value : {"0", "0.000", "-1", "+1", " 1", "1 ", "1s", "1e3", ".5", "5.", "1.2.3",
                            "1000000.5", "99999999999999999999", "abc"}) {
    const runner::ScopedProcessSettings setting(
        runner::one_setting(kToolTimeoutSetting.name, value));
    const auto read = tool_time_limit();
    ASSERT_TRUE(std::holds_alternative<ToolTimeLimitError>(read)) << value;
    EXPECT_EQ(std::get<ToolTimeLimitError>(read).message,
              "error: GOLDEN_LIVE_TOOL_TIMEOUT must be a positive number of seconds of at most "
              "1000000, got \"" +
                  std::string(value) + "\"");
  }
  // The byte 0xff never occurs in UTF-8, so this value takes the earlier error, which does not
  // quote it.
  const runner::ScopedProcessSettings setting(
      runner::one_setting(kToolTimeoutSetting.name, "\xff"));
  const auto read = tool_time_limit();
  ASSERT_TRUE(std::holds_alternative<ToolTimeLimitError>(read));
  EXPECT_EQ(std::get<ToolTimeLimitError>(read).message,
            "error: GOLDEN_LIVE_TOOL_TIMEOUT is not valid UTF-8");
}

TEST(ToolTimeLimit, TheTimedOutDescriptionNamesTheLimitAndTheSetting) {
  EXPECT_EQ(timed_out_description({std::chrono::milliseconds(2500), "2.5"}),
            "Custom { kind: TimedOut, error: \"the tool did not exit within 2.5 s "
            "(GOLDEN_LIVE_TOOL_TIMEOUT) and was ended\" }");
}

}  // namespace
}  // namespace golden_live
