/*
 * Checks how a status returned by a case becomes its outcome: zero passes, while 3 and -1 both
 * fail with a message quoting the number.
 */
#include "runner/case.hpp"

#include <gtest/gtest.h>

namespace runner {
namespace {

TEST(CaseOutcomeFromStatus, ZeroPassesAndAnythingElseFailsWithTheStatus) {
  EXPECT_TRUE(case_outcome_from_status(0).passed);
  // The negative row keeps the status signed in the text: -1 must read "(-1)", not a large
  // unsigned number.
  const struct {
    std::int32_t status;
    const char* message;
  } table[] = {
      {3,
       "the test returned a termination value with a non-zero status code (3) which indicates a "
       "failure"},
      {-1,
       "the test returned a termination value with a non-zero status code (-1) which indicates a "
       "failure"},
  };
  for (const auto& row : table) {
    const CaseOutcome outcome = case_outcome_from_status(row.status);
    EXPECT_FALSE(outcome.passed);
    EXPECT_EQ(outcome.message, row.message);
  }
}

}  // namespace
}  // namespace runner
