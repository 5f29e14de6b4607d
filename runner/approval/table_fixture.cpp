// A test executable with tables of cases, so that listings, selections and
// reports of their rows can be approved: approval_test.cpp runs it and
// compares what it prints with approved/table_*.txt, and runner_tests.cmake
// registers its passing rows with runner_discover_tests, so CTest runs each
// row by its name. Like fixture.cpp, its line numbers stand in the approved
// outputs, so formatting stays off here.
// clang-format off

#include <cstdlib>  // std::getenv
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "runner/case.hpp"
#include "runner/check.hpp"
#include "runner/runner_main.hpp"
#include "runner/table.hpp"

int main(int argc, char** argv) {
  runner::runner_main({argv, argv + argc}, runner::registered_cases());
  return 0;
}

using Sum = std::tuple<int, int, int>;

const std::vector<runner::Row<Sum>> kSums = {
    {"zeros", {0, 0, 0}},
    {"negative", {-2, -3, -5}},
    {{2, 3, 5}},
    {"wrong", {2, 2, 5}},
};

RUNNER_TABLE(sums, Sum, kSums) {
  const auto& [a, b, total] = row;
  runner::check_eq(a + b, total, "the sum");
}

// Not a row: the filter "sums" selects it with the rows, "sums/" does not.
RUNNER_CASE(sums_by_hand) {
  runner::check_eq(1 + 1, 2);
}

// Rows made when the program starts, labelled by their values.
std::vector<runner::Row<std::string>> words() {
  std::vector<runner::Row<std::string>> rows;
  for (const char* word : {"beta", "alpha", "two words"}) rows.push_back({word});
  return rows;
}

RUNNER_TABLE(words_are_short, std::string, words()) {
  runner::check_lt(row.size(), std::size_t{10}, "a short word");
}
RUNNER_ATTRIBUTES(words_are_short, {.test_type = runner::TestType::unit});

// Rows that cannot be made while TABLE_FIXTURE_BROKEN is set: the program
// stops before any case.
std::vector<runner::Row<int>> rows_from_a_folder() {
  if (std::getenv("TABLE_FIXTURE_BROKEN") != nullptr) {
    throw std::runtime_error("the folder `samples` is missing");
  }
  return {{"one", 1}};
}

RUNNER_TABLE(from_a_folder, int, rows_from_a_folder()) {
  runner::check_eq(row, 1);
}
