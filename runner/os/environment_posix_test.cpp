#include <gtest/gtest.h>

#include <cstdlib>  // setenv, unsetenv

#include "runner/os/environment.hpp"

namespace runner::detail {
namespace {

TEST(EnvironmentVariable, GivesTheValuesBytesOrNothing) {
  ::setenv("RUNNER_ENVIRONMENT_TEST", "caf\xC3\xA9 \xFF", 1);
  EXPECT_EQ(environment_variable("RUNNER_ENVIRONMENT_TEST"), "caf\xC3\xA9 \xFF");
  ::setenv("RUNNER_ENVIRONMENT_TEST", "", 1);
  EXPECT_EQ(environment_variable("RUNNER_ENVIRONMENT_TEST"), "");
  ::unsetenv("RUNNER_ENVIRONMENT_TEST");
  EXPECT_EQ(environment_variable("RUNNER_ENVIRONMENT_TEST"), std::nullopt);
}

}  // namespace
}  // namespace runner::detail
