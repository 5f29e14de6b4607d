/*
 * Supplies the time thresholds of each test type, the run options and the usage line.
 */
#include "runner/options.hpp"

namespace runner {

TimeThreshold TimeLimits::for_type(TestType type) const {
  switch (type) {
    case TestType::unit: return unit;
    case TestType::integration: return integration;
    case TestType::doc_example: return doc_example;
    case TestType::unknown: break;
  }
  // Serves the unknown type and a value without a case: 60 and 120 seconds.
  return {std::chrono::seconds(60), std::chrono::seconds(120)};
}

// Placeholder until the command line lands: every option at its default.
ParseOutcome parse_run_options(const std::vector<std::string>& arguments) {
  // One argument or none gives the defaults; a second one is refused.
  if (arguments.size() > 1) return UsageError{"options are not supported yet"};
  return RunOptions{};
}

std::string help_text(const std::string& program) {
  return "Usage: " + program + " [OPTIONS] [FILTERS...]\n";
}

}  // namespace runner
