// A test executable built on the runner, with a case for every way a case can end, so that
// whole reports can be approved. approval_test.cpp runs it with various arguments and compares
// what it prints with approved/. The approved outputs hold the cases' line numbers: adding or
// moving a case, or reformatting one, means re-approving. So formatting stays off here.
// clang-format off

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "runner/case.hpp"
#include "runner/check.hpp"
#include "runner/runner_main.hpp"

int main(int argc, char** argv) {
  runner::runner_main({argv, argv + argc}, runner::registered_cases());
  return 0;
}

namespace {

using runner::check;
using runner::check_eq;
using runner::ExpectedFailureKind;

void print_on_every_stream() {
  std::cout << "to cout" << std::endl;
  std::cerr << "to cerr" << std::endl;
  std::clog << "to clog" << std::endl;
  std::printf("to printf\n");
  std::puts("to puts");
  std::fprintf(stderr, "to fprintf stderr\n");
}

}  // namespace

RUNNER_CASE(pass_quietly) {}

RUNNER_CASE(fail_check) { check_eq(1 + 1, 3, "one and one should make three"); }

RUNNER_CASE(print_and_pass) { print_on_every_stream(); }

RUNNER_CASE(print_and_fail) {
  print_on_every_stream();
  check(false, "failed after printing");
}

RUNNER_CASE(ignored_plain) {}
RUNNER_ATTRIBUTES(ignored_plain, {.ignore = true, .ignore_message = nullptr, .expected_failure = {}});

RUNNER_CASE(ignored_with_message) {}
RUNNER_ATTRIBUTES(ignored_with_message, {.ignore = true, .ignore_message = "needs a network", .expected_failure = {}});

RUNNER_CASE(expect_failure_any) { check(false, "any failure will do"); }
RUNNER_ATTRIBUTES(expect_failure_any, {.expected_failure = {ExpectedFailureKind::any, {}}});

RUNNER_CASE(expect_failure_matching) { check(false, "the boom went off"); }
RUNNER_ATTRIBUTES(expect_failure_matching,
                  {.expected_failure = {ExpectedFailureKind::containing, "boom"}});

RUNNER_CASE(expect_failure_not_matching) { check(false, "only a bang"); }
RUNNER_ATTRIBUTES(expect_failure_not_matching,
                  {.expected_failure = {ExpectedFailureKind::containing, "boom"}});

RUNNER_CASE(expect_failure_but_passes) {}
RUNNER_ATTRIBUTES(expect_failure_but_passes, {.expected_failure = {ExpectedFailureKind::any, {}}});

// Finishes after the others when several run at once.
RUNNER_CASE(slow_sleeps_200ms) { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }

// Kills the process: run only on its own, selected by name.
RUNNER_CASE(crash_abort) {
  std::cout << "about to abort" << std::endl;
  std::abort();
}

// Enough passing cases for the terse report to fill a line of 87 marks.
#define FIXTURE_TRIVIAL(n) \
  RUNNER_CASE(trivial_##n) {}
#define FIXTURE_TRIVIAL_TEN(tens)                                                        \
  FIXTURE_TRIVIAL(tens##0) FIXTURE_TRIVIAL(tens##1) FIXTURE_TRIVIAL(tens##2)             \
  FIXTURE_TRIVIAL(tens##3) FIXTURE_TRIVIAL(tens##4) FIXTURE_TRIVIAL(tens##5)             \
  FIXTURE_TRIVIAL(tens##6) FIXTURE_TRIVIAL(tens##7) FIXTURE_TRIVIAL(tens##8)             \
  FIXTURE_TRIVIAL(tens##9)

FIXTURE_TRIVIAL_TEN(0)
FIXTURE_TRIVIAL_TEN(1)
FIXTURE_TRIVIAL_TEN(2)
FIXTURE_TRIVIAL_TEN(3)
FIXTURE_TRIVIAL_TEN(4)
FIXTURE_TRIVIAL_TEN(5)
FIXTURE_TRIVIAL_TEN(6)
FIXTURE_TRIVIAL_TEN(7)
FIXTURE_TRIVIAL_TEN(8)
