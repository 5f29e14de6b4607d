#pragma once
/// How a case ended, and what its call hands back to the run loop.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>

#include "runner/bench.hpp"  // BenchSamples
#include "runner/case.hpp"

namespace runner {

struct Passed {};
struct Failed {};
struct FailedWithNote {
  std::string note;
};
struct Ignored {};
struct Measured {
  BenchSamples samples;
};
/// Passed, but took at least the critical duration while limits were enforced.
struct FailedTimeLimit {};

using CaseVerdict =
    std::variant<Passed, Failed, FailedWithNote, Ignored, Measured, FailedTimeLimit>;

/// True for the verdicts counted as failed.
inline bool is_failure(const CaseVerdict& verdict) {
  return std::holds_alternative<Failed>(verdict) ||
         std::holds_alternative<FailedWithNote>(verdict) ||
         std::holds_alternative<FailedTimeLimit>(verdict);
}

/// What the call of one case hands back to the run loop.
struct CompletedCase {
  std::size_t position = 0;  // position id in the selection
  const CaseDescriptor* descriptor = nullptr;
  CaseVerdict verdict;
  std::optional<std::chrono::nanoseconds> duration;  // only when time limits are set
  std::string output;                                // captured bytes, possibly empty
};

}  // namespace runner
