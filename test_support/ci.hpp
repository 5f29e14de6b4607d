#pragma once
/// Tests that need what a machine may lack (a tool such as xmllint or git, a
/// git checkout of the sources) never pass unseen: where it is missing they
/// report themselves skipped, saying what is missing, and under CI=true,
/// where everything must be present, they fail.

#include <cstdlib>  // std::getenv
#include <string>
#include <string_view>

namespace test_support {

/// True when the environment says CI=true.
inline bool running_under_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace test_support

/// Ends the current test for want of `reason`: failed under CI=true, skipped
/// elsewhere, with the reason either way.
#define SKIP_OR_FAIL_UNDER_CI(reason)                                 \
  do {                                                                \
    const std::string missing_reason = (reason);                      \
    if (::test_support::running_under_ci()) FAIL() << missing_reason; \
    GTEST_SKIP() << missing_reason;                                   \
  } while (false)
