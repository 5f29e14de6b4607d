/*
 * Runs `read_retry_policy` on settings built from a small map in each row, and compares either the
 * whole policy or the whole error line. A row names only the variables it sets, so the others
 * count as unset.
 */
#include "runner/cli/retries.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>

namespace runner {
namespace {

using Environment = std::map<std::string, std::string, std::less<>>;

// The type held by `read` decides which outcome the test demands, so a row cannot expect both a
// policy and an error.
struct Row {
  Environment environment;
  std::variant<RetryPolicy, std::string> read;  // what is read, or the error line
};

TEST(ReadRetryPolicy, TakesAWholeNumberOfRetriesAndASwitchForFlakyCases) {
  // Both variables get an empty, a malformed and a non-UTF-8 value. The retries rows add a leading
  // space, which `from_chars` does not skip, and a number too large for `std::size_t`.
  const Row rows[] = {
      {{}, RetryPolicy{}},
      {{{"RUNNER_RETRIES", "2"}}, RetryPolicy{.retries = 2}},
      {{{"RUNNER_RETRIES", "0"}}, RetryPolicy{}},
      {{{"RUNNER_RETRIES", ""}}, RetryPolicy{}},
      {{{"RUNNER_RETRIES", "-1"}},
       "error: RUNNER_RETRIES is `-1`, should be a whole number of retries."},
      {{{"RUNNER_RETRIES", "2x"}},
       "error: RUNNER_RETRIES is `2x`, should be a whole number of retries."},
      {{{"RUNNER_RETRIES", " 2"}},
       "error: RUNNER_RETRIES is ` 2`, should be a whole number of retries."},
      {{{"RUNNER_RETRIES", "99999999999999999999999"}},
       "error: RUNNER_RETRIES is `99999999999999999999999`, should be a whole number of retries."},
      {{{"RUNNER_RETRIES", "\xff"}}, "error: RUNNER_RETRIES is not valid UTF-8"},
      {{{"RUNNER_RETRIES", "1"}, {"RUNNER_FLAKY_FAILS", "1"}},
       RetryPolicy{.retries = 1, .flaky_fails = true}},
      {{{"RUNNER_FLAKY_FAILS", "0"}}, RetryPolicy{}},
      {{{"RUNNER_FLAKY_FAILS", ""}}, RetryPolicy{}},
      {{{"RUNNER_FLAKY_FAILS", "yes"}}, "error: RUNNER_FLAKY_FAILS is `yes`, should be 1 or 0."},
      {{{"RUNNER_FLAKY_FAILS", "\xff"}}, "error: RUNNER_FLAKY_FAILS is not valid UTF-8"},
  };
  for (const Row& row : rows) {
    const auto read = read_retry_policy(fixed_settings(row.environment));
    if (const auto* expected = std::get_if<RetryPolicy>(&row.read)) {
      // The streamed message is evaluated only when the assertion fails, which is when `read`
      // holds the error.
      ASSERT_TRUE(std::holds_alternative<RetryPolicy>(read))
          << std::get<SettingError>(read).message;
      EXPECT_EQ(std::get<RetryPolicy>(read), *expected);
    } else {
      ASSERT_TRUE(std::holds_alternative<SettingError>(read)) << std::get<std::string>(row.read);
      EXPECT_EQ(std::get<SettingError>(read).message, std::get<std::string>(row.read));
    }
  }
}

}  // namespace
}  // namespace runner
