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

// The identifiers of cases registered under another name, for their attributes.
struct NamedIdentifier {
  std::string_view identifier;
  std::string_view name;
};

std::vector<NamedIdentifier>& named_identifiers() {
  static std::vector<NamedIdentifier> identifiers;
  return identifiers;
}

unsigned identifier_column(std::string_view macro, std::string_view identifier,
                           std::string_view trailing, unsigned reported) {
#if defined(__clang__)
  (void)macro;
  // Clang reports the closing parenthesis, the last character of `trailing`.
  return reported - static_cast<unsigned>(trailing.size() - 1 + identifier.size());
#else
  (void)identifier;
  (void)trailing;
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

Registration::Registration(std::string_view macro, std::string_view identifier,
                           std::string_view trailing, std::string_view name, CaseEntry run,
                           BenchEntry bench, MacroSite site) {
  CaseDescriptor descriptor;
  descriptor.name = name;
  descriptor.run = run;
  descriptor.bench = bench;
  descriptor.source_path = site.file;
  descriptor.start_line = site.line;
  descriptor.start_col = identifier_column(macro, identifier, trailing, site.column);
  descriptor.end_line = site.line;
  descriptor.end_col = descriptor.start_col + static_cast<unsigned>(identifier.size());
  registry_storage().push_back(descriptor);
  if (identifier != name) named_identifiers().push_back({identifier, name});
}

AttributeRegistration::AttributeRegistration(std::string_view identifier,
                                             const CaseAttributes& attributes) {
  std::string_view name = identifier;
  const auto named =
      std::ranges::find(named_identifiers(), identifier, &NamedIdentifier::identifier);
  if (named != named_identifiers().end()) name = named->name;
  auto& cases = registry_storage();
  auto found = std::ranges::find(cases, name, &CaseDescriptor::name);
  if (found == cases.end()) {
    // A misspelt name would silently drop the attributes: stop the program.
    std::fprintf(stderr, "RUNNER_ATTRIBUTES names no registered case: %.*s\n",
                 static_cast<int>(identifier.size()), identifier.data());
    std::abort();
  }
  found->ignore = attributes.ignore;
  found->ignore_message = attributes.ignore_message;
  found->expected_failure = attributes.expected_failure;
  found->test_type = attributes.test_type;
}

}  // namespace detail
}  // namespace runner
