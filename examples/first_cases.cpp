#include <cstdlib>  // std::getenv, for the case that skips itself

// [a first case]
#include <string>
#include <vector>

#include "runner/case.hpp"
#include "runner/check.hpp"

RUNNER_CASE(addition_works) {
  runner::check_eq(1 + 1, 2);
  runner::check_eq(std::string("a") + "b", std::string("ab"), "strings join");
  runner::check(std::vector<int>{1, 2}.size() == 2, "two elements");
}
// [a first case]

// [attributes]
RUNNER_CASE(needs_a_network) {}
RUNNER_ATTRIBUTES(needs_a_network, {.ignore = true, .ignore_message = "slow"});

RUNNER_CASE(known_bug) {
  runner::check_eq(2 * 2, 5, "the bug");
}
RUNNER_ATTRIBUTES(known_bug,
                  {.expected_failure = {runner::ExpectedFailureKind::containing, "the bug"}});
// [attributes]

// [skip at run time]
RUNNER_CASE(talks_to_the_server) {
  const char* server = std::getenv("EXAMPLE_SERVER");
  if (server == nullptr) runner::skip("EXAMPLE_SERVER is not set");
  runner::check(std::string(server).find(':') != std::string::npos, "a host and a port");
}
// [skip at run time]
