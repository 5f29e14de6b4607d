#pragma once
/// Calling a case's entry and turning how it ended into a verdict: one case,
/// run on the calling thread, its output captured, its time taken, its ending
/// judged.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "runner/case.hpp"
#include "runner/report/completed_case.hpp"
#include "runner/report/time_limits.hpp"

namespace runner {

/// How the call of a case's entry ended.
struct CallEnd {
  enum class Kind {
    completed,            // returned a passing outcome
    failed,               // raised a failure, or returned a failed outcome, with a message
    failed_without_text,  // raised something that carries no text
  };
  Kind kind = Kind::completed;
  // For `failed`; shared with the failure that raised it and the case's
  // captured output, as it may hold a whole flooded stream.
  std::shared_ptr<const std::string> message;
  std::string type_name;  // for `failed_without_text`: what was raised

  static CallEnd completed() { return {}; }
  static CallEnd failure(std::shared_ptr<const std::string> text) {
    return {Kind::failed, std::move(text), {}};
  }
  static CallEnd failure(std::string text) {
    return failure(std::make_shared<const std::string>(std::move(text)));
  }
  static CallEnd failure_without_text(std::string type) {
    return {Kind::failed_without_text, {}, std::move(type)};
  }
};

/// The verdict for `descriptor` from how its call ended, read against its
/// expected failure: a case expected to fail passes only by failing.
CaseVerdict judge(const CaseDescriptor& descriptor, const CallEnd& end);

/// A passed verdict becomes a time-limit failure when the limits are enforced
/// and `duration` is critical for the case's kind.
CaseVerdict apply_time_limit(CaseVerdict verdict, const CaseDescriptor& descriptor,
                             std::optional<std::chrono::nanoseconds> duration,
                             const std::optional<TimeLimits>& limits);

struct CaseCallSettings {
  bool capture = true;                    // the case's printing goes into its own buffer
  std::optional<TimeLimits> time_limits;  // time the case when present
};

/// Runs `descriptor` (a benchmark entry as a plain case: its body once) and
/// answers what the runner needs of it. The answer's descriptor pointer is
/// `descriptor`.
CompletedCase call_case(const CaseDescriptor& descriptor, std::size_t position,
                        const CaseCallSettings& settings);

/// Runs benchmark entry `descriptor` in measuring mode, capturing its output.
CompletedCase call_bench(const CaseDescriptor& descriptor, std::size_t position,
                         const CaseCallSettings& settings);

}  // namespace runner
