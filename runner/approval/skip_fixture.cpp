// A test executable whose cases skip themselves while they run, so that the
// reports of such runs can be approved: approval_test.cpp runs it and
// compares what it prints with approved/runtime_skip_*.txt. Like fixture.cpp,
// its line numbers stand in the approved outputs, so formatting stays off
// here.
// clang-format off

#include <iostream>

#include "runner/case.hpp"
#include "runner/check.hpp"
#include "runner/runner_main.hpp"

int main(int argc, char** argv) {
  runner::runner_main({argv, argv + argc}, runner::registered_cases());
  return 0;
}

RUNNER_CASE(fails_then_skips) {
  std::cout << "attempt " << runner::current_attempt() << " starts" << std::endl;
  runner::check(runner::current_attempt() != 1, "the first attempt fails");
  runner::skip("the second attempt found no tool");
}

RUNNER_CASE(needs_a_tool) {
  std::cout << "looking for the tool" << std::endl;
  runner::skip("the tool `lark` is not installed");
}

RUNNER_CASE(passes) {}

RUNNER_CASE(skips_without_a_reason) {
  runner::skip("");
}
