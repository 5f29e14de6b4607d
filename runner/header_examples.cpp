// The registration examples runner/case.hpp shows, written exactly as shown
// there; the build compiles them with the project's warnings as errors
// (-Wall -Wextra -Wpedantic), with g++ and, in the clang build, clang.

#include <tuple>
#include <vector>

#include "runner/bench.hpp"
#include "runner/case.hpp"
#include "runner/check.hpp"
#include "runner/table.hpp"

RUNNER_CASE(name) {
  runner::check(true, "checks...");
}
RUNNER_ATTRIBUTES(name, {.ignore = true, .ignore_message = "slow"});

RUNNER_NAMED_CASE(rejects_deep_nesting, "json::rejects_deep_nesting") {}

RUNNER_BENCHMARK(adds) {
  bencher.iter([] { return 1 + 1; });
}

// runner/table.hpp
using Sum = std::tuple<int, int, int>;
const std::vector<runner::Row<Sum>> kSums = {{"zeros", {0, 0, 0}}, {{2, 3, 5}}};
RUNNER_TABLE(sums, Sum, kSums) {
  runner::check_eq(std::get<0>(row) + std::get<1>(row), std::get<2>(row));
}
