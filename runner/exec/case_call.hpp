#pragma once
/// Calling a case's entry and turning how it ended into a verdict: one case,
/// run on the calling thread, its output captured, its time taken, its ending
/// judged.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runner/case.hpp"
#include "runner/check.hpp"  // SourceLocation
#include "runner/report/completed_case.hpp"
#include "runner/report/time_limits.hpp"

namespace runner {

/// How the call of a case's entry ended.
struct CallEnd {
  enum class Kind {
    completed,            // returned a passing outcome
    failed,               // raised a failure, or returned a failed outcome, with a message
    failed_without_text,  // raised something that carries no text
    skipped,              // ended itself as ignored (`skip`), its reason as the message
  };
  Kind kind = Kind::completed;
  // For `failed`; shared with the failure that raised it and the case's
  // captured output, as it may hold a whole flooded stream.
  std::shared_ptr<const std::string> message;
  std::string type_name;                // for `failed_without_text`: what was raised
  std::optional<SourceLocation> where;  // the failed check's place, for a `CheckFailure`

  static CallEnd completed() { return {}; }
  static CallEnd failure(std::shared_ptr<const std::string> text,
                         std::optional<SourceLocation> place = std::nullopt) {
    return {Kind::failed, std::move(text), {}, place};
  }
  static CallEnd failure(std::string text) {
    return failure(std::make_shared<const std::string>(std::move(text)));
  }
  static CallEnd failure_without_text(std::string type) {
    return {Kind::failed_without_text, {}, std::move(type), std::nullopt};
  }
  static CallEnd skip(std::string reason) {
    return {
        Kind::skipped, std::make_shared<const std::string>(std::move(reason)), {}, std::nullopt};
  }
};

/// What the report of a failure that carries no text says in its place.
std::string failure_without_text_message(std::string_view type_name);

/// The verdict for `descriptor` from how its call ended, read against its
/// expected failure: a case expected to fail passes only by failing. A case
/// that skipped itself is ignored, whatever it expected.
CaseVerdict judge(const CaseDescriptor& descriptor, const CallEnd& end);

/// A passed verdict becomes a time-limit failure when the limits are enforced
/// and `duration` is critical for the case's kind.
CaseVerdict apply_time_limit(CaseVerdict verdict, const CaseDescriptor& descriptor,
                             std::optional<std::chrono::nanoseconds> duration,
                             const std::optional<TimeLimits>& limits);

class CaptureBuffer;
class CaseCancellation;

struct CaseCallSettings {
  bool capture = true;                         // the case's printing goes into its own buffer
  std::optional<TimeLimits> time_limits = {};  // the verdict and the shown duration heed them
  bool keep_failure_message = false;           // a failed case's result keeps its message
  // Shared with the run loop when the case has a deadline, so that a case
  // that hangs can be reported with what it printed and be cancelled; when
  // null, the call makes its own buffer and the case watches the run's
  // cancellation.
  CaptureBuffer* buffer = nullptr;
  CaseCancellation* cancellation = nullptr;
  std::size_t attempt = 1;  // which attempt of the case this call is (RUNNER_RETRIES)
};

/// Runs `descriptor` (a benchmark entry as a plain case: its body once) and
/// answers what the runner needs of it: its elapsed time always, its
/// duration when time limits are set, and for a failure its place (and its
/// message when `keep_failure_message` asks). The answer's descriptor
/// pointer is `descriptor`.
CompletedCase call_case(const CaseDescriptor& descriptor, std::size_t position,
                        const CaseCallSettings& settings);

/// Runs benchmark entry `descriptor` in measuring mode, capturing its output.
CompletedCase call_bench(const CaseDescriptor& descriptor, std::size_t position,
                         const CaseCallSettings& settings);

}  // namespace runner
