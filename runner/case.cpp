#include "runner/case.hpp"

#include <algorithm>
#include <cstdio>   // std::fprintf
#include <cstdlib>  // std::abort, std::exit
#include <deque>
#include <exception>
#include <vector>

#include "runner/os/standard_streams.hpp"
#include "runner/table.hpp"  // kRowSeparator

namespace runner {
namespace {

using detail::MacroSite;
using detail::TableBase;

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

// A table and what each of its rows' descriptors starts from: the table's
// name, source position and attributes.
struct RegisteredTable {
  TableBase* table;
  CaseDescriptor rows_like;
};

std::vector<RegisteredTable>& registered_tables() {
  static std::vector<RegisteredTable> tables;
  return tables;
}

// What the rows' descriptors point at; deques, so nothing moves as they grow.
std::deque<std::string>& row_names() {
  static std::deque<std::string> names;
  return names;
}
std::deque<TableRowCase>& row_cases() {
  static std::deque<TableRowCase> rows;
  return rows;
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

CaseDescriptor registered_at(std::string_view macro, std::string_view identifier,
                             std::string_view trailing, MacroSite site) {
  CaseDescriptor descriptor;
  descriptor.name = identifier;
  descriptor.source_path = site.file;
  descriptor.start_line = site.line;
  descriptor.start_col = identifier_column(macro, identifier, trailing, site.column);
  descriptor.end_line = site.line;
  descriptor.end_col = descriptor.start_col + static_cast<unsigned>(identifier.size());
  return descriptor;
}

// Makes every table's rows into cases. A table whose rows cannot be made
// stops the program before any case runs: its rows would be missing silently.
void add_table_rows(std::vector<CaseDescriptor>& cases) {
  for (const RegisteredTable& registered : registered_tables()) {
    const CaseDescriptor& table = registered.rows_like;
    try {
      const std::size_t count = registered.table->make_rows();
      for (std::size_t index = 0; index < count; ++index) {
        const TableRowCase& row = row_cases().emplace_back(
            TableRowCase{registered.table, index, registered.table->row_values(index)});
        CaseDescriptor descriptor = table;
        descriptor.name =
            row_names().emplace_back(std::string(table.name) + std::string(kRowSeparator) +
                                     registered.table->row_label(index));
        descriptor.table_row = &row;
        cases.push_back(descriptor);
      }
    } catch (const std::exception& error) {
      // Before the runner has set the streams up: on Windows they would
      // still turn "\n" into "\r\n".
      write_standard_streams_as_bytes();
      std::fprintf(stderr, "error: the rows of table `%.*s` (%.*s:%u) could not be made: %s\n",
                   static_cast<int>(table.name.size()), table.name.data(),
                   static_cast<int>(table.source_path.size()), table.source_path.data(),
                   table.start_line, error.what());
      std::exit(101);
    }
  }
}

}  // namespace

CaseOutcome case_outcome_from_status(std::int32_t status) {
  if (status == 0) return CaseOutcome::pass();
  return CaseOutcome::fail("the test returned a termination value with a non-zero status code (" +
                           std::to_string(status) + ") which indicates a failure");
}

std::span<const CaseDescriptor> registered_cases() {
  static const bool complete = [] {
    add_table_rows(registry_storage());
    std::ranges::stable_sort(registry_storage(), {}, &CaseDescriptor::name);
    return true;
  }();
  (void)complete;
  return registry_storage();
}

namespace detail {

Registration::Registration(std::string_view macro, std::string_view identifier,
                           std::string_view trailing, std::string_view name, CaseEntry run,
                           BenchEntry bench, MacroSite site) {
  CaseDescriptor descriptor = registered_at(macro, identifier, trailing, site);
  descriptor.name = name;
  descriptor.run = run;
  descriptor.bench = bench;
  registry_storage().push_back(descriptor);
  if (identifier != name) named_identifiers().push_back({identifier, name});
}

TableBase::TableBase(std::string_view macro, std::string_view identifier, std::string_view trailing,
                     MacroSite site) {
  registered_tables().push_back({this, registered_at(macro, identifier, trailing, site)});
}

AttributeRegistration::AttributeRegistration(std::string_view identifier,
                                             const CaseAttributes& attributes) {
  std::string_view name = identifier;
  const auto named =
      std::ranges::find(named_identifiers(), identifier, &NamedIdentifier::identifier);
  if (named != named_identifiers().end()) name = named->name;
  auto& cases = registry_storage();
  CaseDescriptor* found = nullptr;
  if (const auto is_case = std::ranges::find(cases, name, &CaseDescriptor::name);
      is_case != cases.end()) {
    found = &*is_case;
  } else if (const auto is_table = std::ranges::find(
                 registered_tables(), identifier,
                 [](const RegisteredTable& table) { return table.rows_like.name; });
             is_table != registered_tables().end()) {
    found = &is_table->rows_like;  // every row of the table takes them
  }
  if (found == nullptr) {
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
