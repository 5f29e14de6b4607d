#pragma once
/// One case, run on the calling thread: its output captured, its time taken,
/// its ending judged.

#include <cstddef>
#include <optional>

#include "runner/case.hpp"
#include "runner/completed_case.hpp"
#include "runner/options.hpp"

namespace runner {

struct CaseJobSettings {
  bool capture = true;                    // the case's printing goes into its own buffer
  std::optional<TimeLimits> time_limits;  // time the case when present
};

/// Runs `descriptor` (a benchmark entry as a plain case: its body once) and
/// answers what the runner needs of it. The answer's descriptor pointer is
/// `descriptor`.
CompletedCase run_case_job(const CaseDescriptor& descriptor, std::size_t position,
                           const CaseJobSettings& settings);

/// Runs benchmark entry `descriptor` in measuring mode, capturing its output.
CompletedCase run_bench_job(const CaseDescriptor& descriptor, std::size_t position,
                            const CaseJobSettings& settings);

}  // namespace runner
