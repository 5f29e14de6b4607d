// The registration examples runner/case.hpp shows, written exactly as shown
// there; the build compiles them with the project's warnings as errors
// (-Wall -Wextra -Wpedantic), with g++ and, in the clang build, clang.

#include "runner/bench.hpp"
#include "runner/case.hpp"
#include "runner/check.hpp"

RUNNER_CASE(name) {
  runner::check(true, "checks...");
}
RUNNER_ATTRIBUTES(name, {.ignore = true, .ignore_message = "slow"});

RUNNER_NAMED_CASE(rejects_deep_nesting, "json::rejects_deep_nesting") {}

RUNNER_BENCHMARK(adds) {
  bencher.iter([] { return 1 + 1; });
}
