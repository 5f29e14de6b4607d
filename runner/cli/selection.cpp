/*
 * Decides which registered cases take part in a run and lists them. Selection first applies the
 * name filters, skips and ignored mode, then deals the remaining cases out to shards, and the
 * listing goes through the same selection, so it shows what a run with these options would take.
 * The duplicate check stands apart and looks at the whole registry, whatever the options say.
 */
#include "runner/cli/selection.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "runner/report/result_log.hpp"

namespace runner {
namespace {

// False for an empty pattern list, which is right for skips; for filters an empty list means no
// restriction, so `is_selected` tests that case first.
bool matches_any(std::string_view name, const std::vector<std::string>& patterns, bool exact) {
  return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
    return name_matches(name, pattern, exact);
  });
}

bool is_selected(const RunOptions& options, const CaseDescriptor& descriptor) {
  if (!options.filters.empty() && !matches_any(descriptor.name, options.filters, options.exact)) {
    return false;
  }
  if (options.test_filter && !name_matches(descriptor.name, *options.test_filter, options.exact)) {
    return false;
  }
  if (matches_any(descriptor.name, options.skip, options.exact)) return false;
  if (options.exclude_expected_failure &&
      descriptor.expected_failure.kind != ExpectedFailureKind::none) {
    return false;
  }
  // Only the mode `only` drops cases here, those not marked `ignore`. In the other modes ignored
  // cases stay selected, so they can still be reported and counted.
  return options.ignored_mode != IgnoredMode::only || descriptor.ignore;
}

// Where a case was registered, as the error on duplicate names shows it.
std::string place_of(const CaseDescriptor& descriptor) {
  std::string place =
      std::string(descriptor.source_path) + ":" + std::to_string(descriptor.start_line);
  if (descriptor.source_path.empty()) place = "an entry without a source position";
  if (descriptor.table_row == nullptr) return place;
  // `index` counts from 0, so index 2 is shown as "row 3".
  return "row " + std::to_string(descriptor.table_row->index + 1) + " of the table at " + place;
}

std::string count_text(std::size_t count) {
  return count == 2 ? "two" : std::to_string(count);
}

}  // namespace

std::optional<std::string> refuse_duplicate_names(std::span<const CaseDescriptor> registry) {
  std::vector<const CaseDescriptor*> by_name;
  for (const CaseDescriptor& descriptor : registry) by_name.push_back(&descriptor);
  // Sorting pointers brings equal names together without copying or reordering the registry; the
  // stable sort keeps cases of one name in registry order, so the message is the same each time.
  std::ranges::stable_sort(by_name, {}, &CaseDescriptor::name);
  std::string errors;
  for (std::size_t first = 0; first < by_name.size();) {
    // The cases from `first` up to but not including `end` share one name.
    std::size_t end = first + 1;
    while (end < by_name.size() && by_name[end]->name == by_name[first]->name) ++end;
    if (end - first > 1) {
      if (!errors.empty()) errors += "\n";
      errors += "error: " + count_text(end - first) + " cases are named `" +
                std::string(by_name[first]->name) + "`: ";
      for (std::size_t i = first; i < end; ++i) {
        // Three places read "A, B and C": a comma before the second, " and " before the last.
        if (i != first) errors += i + 1 == end ? " and " : ", ";
        errors += place_of(*by_name[i]);
      }
    }
    first = end;
  }
  if (errors.empty()) return std::nullopt;
  return errors;
}

bool name_matches(std::string_view name, std::string_view pattern, bool exact) {
  // An empty pattern is found in every name, but with `exact` it equals only an empty name.
  return exact ? name == pattern : name.find(pattern) != std::string_view::npos;
}

std::vector<CaseDescriptor> select_cases(const RunOptions& options,
                                         std::span<const CaseDescriptor> registry) {
  std::vector<CaseDescriptor> selected;
  std::size_t matched = 0;  // cases the filters kept, this shard's or not
  for (const CaseDescriptor& descriptor : registry) {
    if (!is_selected(options, descriptor)) continue;
    // Counts before the shard test, so every shard numbers the cases alike. With `total` 3, the
    // shard of `index` 1 takes positions 1, 4, 7 and so on; `total` must not be 0.
    const std::size_t position = matched++;
    if (options.shard && position % options.shard->total != options.shard->index) continue;
    selected.push_back(descriptor);
    // Asking for ignored cases runs them like any other.
    if (options.ignored_mode != IgnoredMode::no) selected.back().ignore = false;
  }
  return selected;
}

void list_cases(const RunOptions& options, std::span<const CaseDescriptor> registry,
                ReportFormatter& formatter, ResultLog* log) {
  formatter.on_listing_start();
  std::size_t tests = 0;
  std::size_t benchmarks = 0;
  std::size_t ignored = 0;
  for (const CaseDescriptor& descriptor : select_cases(options, registry)) {
    if (descriptor.is_benchmark()) {
      ++benchmarks;
    } else {
      ++tests;
    }
    // Ignored cases are counted here on top of their count as test or benchmark. The flag is the
    // one `select_cases` adjusted, so the count is 0 when ignored cases were asked for.
    if (descriptor.ignore) ++ignored;
    formatter.on_listed_case(descriptor);
    if (log != nullptr) log->write_listed(descriptor);
  }
  formatter.on_listing_end(tests, benchmarks, ignored);
}

void list_cases(const RunOptions& options, std::span<const CaseDescriptor> registry,
                ReportFormatter& formatter) {
  // The log is created (or truncated) before anything is listed.
  std::optional<ResultLog> log;
  // `log` lives in this function, so the pointer passed on stays valid for the whole listing.
  if (options.logfile) log.emplace(*options.logfile);
  list_cases(options, registry, formatter, log ? &*log : nullptr);
}

}  // namespace runner
