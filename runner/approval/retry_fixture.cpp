// A test executable whose cases pass or fail by their attempt, so that the
// reports of runs with RUNNER_RETRIES can be approved: approval_test.cpp runs
// it and compares what it prints with approved/retries_*.txt. Like
// fixture.cpp, its line numbers stand in the approved outputs, so formatting
// stays off here.
// clang-format off

#include <iostream>

#include "runner/case.hpp"
#include "runner/check.hpp"
#include "runner/runner_main.hpp"

int main(int argc, char** argv) {
  runner::runner_main({argv, argv + argc}, runner::registered_cases());
  return 0;
}

RUNNER_CASE(fails_every_attempt) {
  std::cout << "attempt " << runner::current_attempt() << " starts" << std::endl;
  runner::check_eq(runner::current_attempt(), std::size_t{0}, "no attempt is attempt 0");
}

RUNNER_CASE(fails_on_first_attempt) {
  std::cout << "attempt " << runner::current_attempt() << " starts" << std::endl;
  runner::check(runner::current_attempt() != 1, "the first attempt fails");
}

RUNNER_CASE(passes_at_once) {
  runner::check_eq(runner::current_attempt(), std::size_t{1}, "a case that passes runs once");
}
