#include <gtest/gtest.h>
#include <pwd.h>     // getpwuid
#include <unistd.h>  // getuid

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

// The tests link dynamically: the weak reference to the name service finds
// it, and an unset HOME gives the account's home.
TEST(EnvironmentVariable, AnUnsetHomeIsTheAccountsHomeDirectory) {
  const passwd* account = ::getpwuid(::getuid());
  ASSERT_NE(account, nullptr);
  const std::optional<std::string> home = environment_variable("HOME");
  ::unsetenv("HOME");
  EXPECT_EQ(environment_variable("HOME"), std::string(account->pw_dir));
  if (home) ::setenv("HOME", home->c_str(), 1);
}

}  // namespace
}  // namespace runner::detail
