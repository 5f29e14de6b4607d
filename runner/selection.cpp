/*
 * Answers the selection by copying the whole registry, then walks that copy in registry order to
 * produce a listing: the formatter gets a start, one call per case and an end carrying the count.
 */
#include "runner/selection.hpp"

#include "runner/result_log.hpp"

namespace runner {

// Placeholder until the command line lands: everything is selected.
std::vector<CaseDescriptor> select_cases(const RunOptions&,
                                         std::span<const CaseDescriptor> registry) {
  return {registry.begin(), registry.end()};
}

void list_cases(const RunOptions& options, std::span<const CaseDescriptor> registry,
                ReportFormatter& formatter, ResultLog* log) {
  formatter.on_listing_start();
  std::size_t tests = 0;
  for (const CaseDescriptor& descriptor : select_cases(options, registry)) {
    ++tests;
    formatter.on_listed_case(descriptor);
    // A null log means the listing goes to the formatter alone.
    if (log != nullptr) log->write_listed(descriptor);
  }
  formatter.on_listing_end(tests, 0, 0);
}

}  // namespace runner
