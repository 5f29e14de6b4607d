#include "runner/case.hpp"

#include <algorithm>
#include <cstdio>   // std::fprintf
#include <cstdlib>  // std::abort
#include <vector>

namespace runner {
namespace {

// Filled during static initialisation, before main, by one thread; sorted on
// the first read and never changed after that.
std::vector<CaseDescriptor>& registry_storage() {
  static std::vector<CaseDescriptor> cases;
  return cases;
}

unsigned name_column(std::string_view macro, std::string_view name, unsigned reported) {
#if defined(__clang__)
  (void)macro;
  return reported - static_cast<unsigned>(name.size());
#else
  (void)name;
  return reported + static_cast<unsigned>(macro.size());
#endif
}

}  // namespace

CaseOutcome case_outcome_from_status(std::int32_t status) {
  if (status == 0) return CaseOutcome::pass();
  return CaseOutcome::fail("the test returned a termination value with a non-zero status code (" +
                           std::to_string(status) + ") which indicates a failure");
}

std::span<const CaseDescriptor> registered_cases() {
  static const bool sorted = [] {
    std::ranges::stable_sort(registry_storage(), {}, &CaseDescriptor::name);
    return true;
  }();
  (void)sorted;
  return registry_storage();
}

namespace detail {

Registration::Registration(std::string_view macro, std::string_view name, CaseEntry run,
                           BenchEntry bench, MacroSite site) {
  CaseDescriptor descriptor;
  descriptor.name = name;
  descriptor.run = run;
  descriptor.bench = bench;
  descriptor.source_path = site.file;
  descriptor.start_line = site.line;
  descriptor.start_col = name_column(macro, name, site.column);
  descriptor.end_line = site.line;
  descriptor.end_col = descriptor.start_col + static_cast<unsigned>(name.size());
  registry_storage().push_back(descriptor);
}

AttributeRegistration::AttributeRegistration(std::string_view name,
                                             const CaseAttributes& attributes) {
  auto& cases = registry_storage();
  auto found = std::ranges::find(cases, name, &CaseDescriptor::name);
  if (found == cases.end()) {
    // A misspelt name would silently drop the attributes: stop the program.
    std::fprintf(stderr, "RUNNER_ATTRIBUTES names no registered case: %.*s\n",
                 static_cast<int>(name.size()), name.data());
    std::abort();
  }
  found->ignore = attributes.ignore;
  found->ignore_message = attributes.ignore_message;
  found->expected_failure = attributes.expected_failure;
  found->test_type = attributes.test_type;
}

}  // namespace detail
}  // namespace runner
