/*
 * Holds what the formats have in common: the default listing, an output that drops its text, and
 * the choice of the formatter. The listing goes straight to the output and not through a colouring
 * writer, so formats that do not override it share the same plain text.
 */
#include "runner/report/report.hpp"

#include "runner/report/json_report.hpp"
#include "runner/report/junit_report.hpp"
#include "runner/report/pretty_report.hpp"
#include "runner/report/report_sections.hpp"
#include "runner/report/terse_report.hpp"

namespace runner {

// The listing is never coloured.
void ReportFormatter::on_listed_case(const CaseDescriptor& descriptor) {
  output().write(listed_case_line(descriptor));
}

void ReportFormatter::on_listing_end(std::size_t tests, std::size_t benchmarks, std::size_t) {
  output().write(listing_end_text(tests, benchmarks));
}

ReportOutput& discarded_output() {
  struct Discarded final : ReportOutput {
    void write(std::string_view) override {}
  };
  // Created on the first call and shared by all callers after that, which works because it has no
  // state. The reference stays valid until the program's static objects are destroyed.
  static Discarded output;
  return output;
}

// The formatter keeps a pointer to the output, so the output must outlive it.
std::unique_ptr<ReportFormatter> make_formatter(const ReportConfig& config, ReportOutput& output) {
  switch (config.format) {
    case ReportFormat::terse:
      return std::make_unique<TerseReport>(output, config);
    case ReportFormat::json:
      return std::make_unique<JsonReport>(output, config);
    case ReportFormat::junit:
      return std::make_unique<JunitReport>(output, config);
    // Leaves the switch for the return below, so a value outside the listed formats also gets the
    // pretty report. Having no default label lets compilers warn when a new format is not handled.
    case ReportFormat::pretty:
      break;
  }
  return std::make_unique<PrettyReport>(output, config);
}

}  // namespace runner
