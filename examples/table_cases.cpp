// [a table]
#include <tuple>
#include <vector>

#include "runner/check.hpp"
#include "runner/table.hpp"

using Sum = std::tuple<int, int, int>;  // two addends and their sum

const std::vector<runner::Row<Sum>> kSums = {
    {"zeros", {0, 0, 0}},        // the case "sums/zeros"
    {"negative", {-2, -3, -5}},  // "sums/negative"
    {{2, 3, 5}},                 // labelled by its values: "sums/2_3_5"
};

RUNNER_TABLE(sums, Sum, kSums) {
  const auto& [a, b, total] = row;
  runner::check_eq(a + b, total, "the sum");
}
// [a table]

// [rows from data]
#include <filesystem>
#include <fstream>
#include <string>

// One row per file of examples/samples/, labelled by the file's name; made
// when the program starts, before the command line is read.
std::vector<runner::Row<std::filesystem::path>> sample_files() {
  std::vector<runner::Row<std::filesystem::path>> rows;
  for (const auto& file : std::filesystem::directory_iterator(EXAMPLES_DIR "/samples")) {
    rows.push_back({file.path().stem().string(), file.path()});
  }
  return rows;
}

RUNNER_TABLE(samples, std::filesystem::path, sample_files()) {
  std::ifstream file(row);
  std::string first_line;
  runner::check(static_cast<bool>(std::getline(file, first_line)), "a sample has a first line");
  runner::check_eq(first_line, std::string("sample"));
}
// [rows from data]
