// A test executable whose names collide every way they can: two rows of one
// label, a row with a case, and two cases. approval_test.cpp approves that the
// run stops before any case, naming both places of each. Like fixture.cpp,
// its line numbers stand in the approved output, so formatting stays off.
// clang-format off

#include <vector>

#include "runner/case.hpp"
#include "runner/runner_main.hpp"
#include "runner/table.hpp"

int main(int argc, char** argv) {
  runner::runner_main({argv, argv + argc}, runner::registered_cases());
  return 0;
}

const std::vector<runner::Row<int>> kNumbers = {{"one", 1}, {"two", 2}, {"one", 3}, {4}};

RUNNER_TABLE(numbers, int, kNumbers) {}

RUNNER_NAMED_CASE(four_by_hand, "numbers/4") {}

RUNNER_NAMED_CASE(first_alone, "alone") {}
RUNNER_NAMED_CASE(second_alone, "alone") {}

RUNNER_CASE(unique) {}
