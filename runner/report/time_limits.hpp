#pragma once
/// How long each kind of case may take before the report marks it slow or
/// critical, and whether a critical duration fails the case.

#include <chrono>

#include "runner/case.hpp"

namespace runner {

/// A warn and a critical duration for one kind of case.
struct TimeThreshold {
  std::chrono::milliseconds warn;
  std::chrono::milliseconds critical;

  bool operator==(const TimeThreshold&) const = default;
};

/// Per-kind time limits, and whether a critical duration fails the case.
struct TimeLimits {
  TimeThreshold unit{std::chrono::milliseconds(50), std::chrono::milliseconds(100)};
  TimeThreshold integration{std::chrono::milliseconds(500), std::chrono::milliseconds(1000)};
  TimeThreshold doc_example{std::chrono::milliseconds(500), std::chrono::milliseconds(1000)};
  bool enforce = false;

  /// The threshold for a case kind; unknown kinds always get 60 s / 120 s.
  TimeThreshold for_type(TestType type) const;
  bool is_slow(TestType type, std::chrono::nanoseconds duration) const {
    return duration >= for_type(type).warn;
  }
  bool is_critical(TestType type, std::chrono::nanoseconds duration) const {
    return duration >= for_type(type).critical;
  }

  bool operator==(const TimeLimits&) const = default;
};

}  // namespace runner
