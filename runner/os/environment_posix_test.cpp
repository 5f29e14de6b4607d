/*
 * Checks the environment lookup against variables the tests set themselves, and the fallback for
 * HOME against a separate reading of the accounts file. The tests change the environment of the
 * whole process, so HOME is put back afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>  // getuid

#include <cstdlib>  // setenv, unsetenv
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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

// The sixth field of the account's line, read here by splitting on colons.
std::optional<std::string> home_in_accounts_file(uid_t uid) {
  // For "u:x:7:7:g:/home/u:/bin/sh", field 2 is the uid "7" and field 5 the home "/home/u".
  std::ifstream accounts("/etc/passwd");
  for (std::string line; std::getline(accounts, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, ':');) fields.push_back(field);
    // Six fields are enough: getline yields no field after a final colon, so a line with an empty
    // shell has only six.
    if (fields.size() >= 6 && fields[2] == std::to_string(uid)) return fields[5];
  }
  return std::nullopt;
}

TEST(EnvironmentVariable, AnUnsetHomeIsTheAccountsHomeInTheAccountsFile) {
  const char* home = std::getenv("HOME");
  // Copied, because the setenv below may invalidate the pointer getenv gave.
  const std::optional<std::string> saved = home ? std::optional<std::string>(home) : std::nullopt;
  ::setenv("HOME", "/set/home", 1);
  EXPECT_EQ(environment_variable("HOME"), "/set/home");
  ::unsetenv("HOME");
  const std::optional<std::string> found = environment_variable("HOME");
  // Put back before the expectations, so that a mismatch cannot leave HOME unset.
  if (saved) ::setenv("HOME", saved->c_str(), 1);
  EXPECT_EQ(found, home_in_accounts_file(::getuid()));
  // Root's line is in the file on every machine of this kind.
  if (::getuid() == 0) {
    EXPECT_TRUE(found.has_value());
  }
}

}  // namespace
}  // namespace runner::detail
