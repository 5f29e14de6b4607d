#include "runner/report/report.hpp"

#include "runner/report/json_report.hpp"
#include "runner/report/junit_report.hpp"
#include "runner/report/pretty_report.hpp"
#include "runner/report/terse_report.hpp"

namespace runner {

std::unique_ptr<ReportFormatter> make_formatter(const RunOptions& options, ReportOutput& output,
                                                const ReportSetup& setup) {
  switch (options.format) {
    case ReportFormat::terse:
      return std::make_unique<TerseReport>(output, setup, options);
    case ReportFormat::json:
      return std::make_unique<JsonReport>(output, setup, options);
    case ReportFormat::junit:
      return std::make_unique<JunitReport>(output, setup, options);
    case ReportFormat::pretty:
      break;
  }
  return std::make_unique<PrettyReport>(output, setup, options);
}

}  // namespace runner
