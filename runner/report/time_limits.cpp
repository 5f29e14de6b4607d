/*
 * Maps a test type to its configured threshold; unknown, or a value outside the enum, reaches the
 * fixed pair at the end.
 */
#include "runner/report/time_limits.hpp"

namespace runner {

TimeThreshold TimeLimits::for_type(TestType type) const {
  switch (type) {
    case TestType::unit:
      return unit;
    case TestType::integration:
      return integration;
    case TestType::doc_example:
      return doc_example;
    case TestType::unknown:
      break;
  }
  return {std::chrono::seconds(60), std::chrono::seconds(120)};
}

}  // namespace runner
