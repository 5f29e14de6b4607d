#pragma once
/// What a report format is told about the run: its only input besides the
/// run's events. The runner's entry fills it from the options and the console.

#include <cstddef>
#include <optional>

#include "runner/report/time_limits.hpp"

namespace runner {

enum class ReportFormat { pretty, terse, json, junit };

struct ReportConfig {
  ReportFormat format = ReportFormat::pretty;
  bool use_color = false;
  bool several_workers = false;                // results arrive out of start order
  std::size_t name_width = 0;                  // padding of benchmark names
  bool show_output = false;                    // also show passed cases' output
  std::optional<TimeLimits> time_limits = {};  // durations are shown when present
  bool junit_detail = false;                   // the JUnit report's detail for CI readers

  bool operator==(const ReportConfig&) const = default;
};

}  // namespace runner
