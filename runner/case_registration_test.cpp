// What the registration macros put into the registry: names that are module
// paths or any text, a table's rows, byte order of the full name, the
// identifier's position, attributes found through the identifier, and how
// filters then select.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "runner/case.hpp"
#include "runner/check.hpp"
#include "runner/cli/selection.hpp"
#include "runner/exec/capture.hpp"
#include "runner/exec/case_call.hpp"
#include "runner/table.hpp"

RUNNER_NAMED_CASE(rejects_deep_nesting, "json::rejects_deep_nesting") {}
RUNNER_NAMED_CASE(reads_numbers, "json::reader::reads_numbers") {}
RUNNER_NAMED_CASE(accented, "\xc3\xa9t\xc3\xa9") {}  // "été": bytes above 0x7f sort last
RUNNER_CASE(zebra) {}
RUNNER_NAMED_CASE(skipped, "json::skipped") {}
RUNNER_ATTRIBUTES(skipped, {.ignore = true, .ignore_message = "slow"});
RUNNER_CASE(plain_attributes) {}
RUNNER_ATTRIBUTES(plain_attributes, {.test_type = runner::TestType::unit});

// Only the first row passes; a negative number throws.
using Pair = std::tuple<int, std::string>;
const std::vector<runner::Row<Pair>> kPairs = {
    {"given", {1, "one"}}, {{-2, "two words"}}, {{3, ""}}};
RUNNER_TABLE(pairs, Pair, kPairs) {
  if (std::get<0>(row) < 0) throw std::runtime_error("negative");
  runner::check_eq(std::get<0>(row), 1, "only the first row passes");
}
RUNNER_ATTRIBUTES(pairs, {.test_type = runner::TestType::unit});

namespace runner {
namespace {

std::vector<std::string> names_of(std::span<const CaseDescriptor> cases) {
  std::vector<std::string> names;
  for (const CaseDescriptor& descriptor : cases) names.emplace_back(descriptor.name);
  return names;
}

const CaseDescriptor& registered(std::string_view name) {
  const auto cases = registered_cases();
  const auto found = std::ranges::find(cases, name, &CaseDescriptor::name);
  if (found == cases.end()) throw std::runtime_error("not registered: " + std::string(name));
  return *found;
}

TEST(CaseRegistration, KeepsTheRegistryInByteOrderOfTheFullName) {
  EXPECT_EQ(
      names_of(registered_cases()),
      (std::vector<std::string>{"json::reader::reads_numbers", "json::rejects_deep_nesting",
                                "json::skipped", "pairs/-2_two_words", "pairs/3", "pairs/given",
                                "plain_attributes", "zebra", "\xc3\xa9t\xc3\xa9"}));
}

TEST(CaseRegistration, AttributesReachANamedCaseThroughItsIdentifier) {
  const CaseDescriptor& skipped = registered("json::skipped");
  EXPECT_TRUE(skipped.ignore);
  EXPECT_STREQ(skipped.ignore_message, "slow");
  EXPECT_EQ(registered("plain_attributes").test_type, TestType::unit);
  EXPECT_FALSE(registered("json::rejects_deep_nesting").ignore);
}

// The listed position is the identifier's, on its line of this file, with
// either compiler.
TEST(CaseRegistration, ListsThePositionOfTheIdentifier) {
  const struct {
    const char* name;
    std::string written;  // the text at the listed column
  } table[] = {
      {"json::rejects_deep_nesting", "rejects_deep_nesting"},
      {"json::reader::reads_numbers", "reads_numbers"},
      {"zebra", "zebra"},
      {"pairs/given", "pairs"},  // a row: its table's identifier
  };
  for (const auto& row : table) {
    const CaseDescriptor& descriptor = registered(row.name);
    EXPECT_EQ(descriptor.source_path, "runner/case_registration_test.cpp");
    std::ifstream source(std::string(PROJECT_ROOT) + "/" + std::string(descriptor.source_path));
    std::string line;
    for (unsigned number = 0; number < descriptor.start_line; ++number) std::getline(source, line);
    ASSERT_GE(line.size(), descriptor.end_col - 1) << row.name;
    EXPECT_EQ(line.substr(descriptor.start_col - 1, descriptor.end_col - descriptor.start_col),
              row.written)
        << row.name << " at " << descriptor.start_line << ":" << descriptor.start_col;
  }
}

// Each row is a case at its table's place, with the table's attributes and
// its values as a check shows them.
TEST(TableRegistration, ARowIsACaseAtItsTablesPlaceWithItsValues) {
  const struct {
    const char* name;
    std::size_t index;
    const char* values;
  } rows[] = {
      {"pairs/given", 0, "(1, \"one\")"},
      {"pairs/-2_two_words", 1, "(-2, \"two words\")"},
      {"pairs/3", 2, "(3, \"\")"},
  };
  const CaseDescriptor& table = registered("pairs/given");  // its position is listed below
  for (const auto& row : rows) {
    const CaseDescriptor& descriptor = registered(row.name);
    ASSERT_NE(descriptor.table_row, nullptr) << row.name;
    EXPECT_EQ(descriptor.table_row->index, row.index) << row.name;
    EXPECT_EQ(descriptor.table_row->values, row.values) << row.name;
    EXPECT_EQ(descriptor.test_type, TestType::unit) << row.name;
    EXPECT_EQ(descriptor.source_path, table.source_path);
    EXPECT_EQ(descriptor.start_line, table.start_line) << row.name;
    EXPECT_EQ(descriptor.start_col, table.start_col) << row.name;
    EXPECT_EQ(descriptor.run, nullptr);
    EXPECT_FALSE(descriptor.is_benchmark());
  }
  EXPECT_EQ(registered("zebra").table_row, nullptr);
}

// A row's failure, a failed check or an exception, ends with the row's
// values, in the message and in the report the case prints.
TEST(TableRegistration, AFailedRowShowsItsValues) {
  const struct {
    const char* name;
    std::string message;
  } rows[] = {
      {"pairs/3",
       "assertion `left == right` failed: only the first row passes\n  left: 3\n right: 1\n"
       "row: (3, \"\")"},
      {"pairs/-2_two_words", "negative\nrow: (-2, \"two words\")"},
  };
  const CaptureInstallation capture;
  for (const auto& row : rows) {
    const CompletedCase completed =
        call_case(registered(row.name), 0, {.keep_failure_message = true});
    ASSERT_TRUE(completed.failure && completed.failure->message) << row.name;
    EXPECT_EQ(*completed.failure->message, row.message);
    EXPECT_NE(completed.output.find(":\n" + row.message + "\n"), std::string::npos)
        << completed.output;
  }
  const CompletedCase passed = call_case(registered("pairs/given"), 0, {});
  EXPECT_TRUE(std::holds_alternative<Passed>(passed.verdict));
  EXPECT_EQ(passed.output, "");
}

// The label made from a row's values keeps letters, digits, '.', '-', '_'
// and non-ASCII text; every other run becomes one '_', trimmed at the ends.
TEST(TableRegistration, ALabelIsMadeFromTheValuesDescription) {
  const struct {
    std::string description;
    std::string label;
  } rows[] = {
      {"(2, -3, \"a b\")", "2_-3_a_b"},
      {"1.5", "1.5"},
      {"\"already_a_label\"", "already_a_label"},
      {"[\"x\", \"y\"]", "x_y"},
      {"Some(\"caf\xc3\xa9\")", "Some_caf\xc3\xa9"},
      {"\"a/b\\\\c\"", "a_b_c"},
      {"\"\"", "_"},
      {"()", "_"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(label_from_values(row.description), row.label) << row.description;
  }
}

// The table's name as a filter selects its rows; with the separator, its
// rows alone; with --exact or the driver's filter, one row by its name.
TEST(TableRegistration, FiltersSelectRowsByTableOrByName) {
  const struct {
    std::vector<std::string> filters;
    std::optional<std::string> driver_filter;
    bool exact;
    std::vector<std::string> selected;
  } table[] = {
      {{"pairs"}, std::nullopt, false, {"pairs/-2_two_words", "pairs/3", "pairs/given"}},
      {{"pairs/"}, std::nullopt, false, {"pairs/-2_two_words", "pairs/3", "pairs/given"}},
      {{}, "pairs", false, {"pairs/-2_two_words", "pairs/3", "pairs/given"}},
      {{"pairs/given"}, std::nullopt, true, {"pairs/given"}},
      {{}, "pairs/3", true, {"pairs/3"}},
      {{"pairs"}, std::nullopt, true, {}},  // exact needs a row's whole name
  };
  for (const auto& row : table) {
    RunOptions options;
    options.filters = row.filters;
    options.test_filter = row.driver_filter;
    options.exact = row.exact;
    EXPECT_EQ(names_of(select_cases(options, registered_cases())), row.selected)
        << (row.filters.empty() ? *row.driver_filter : row.filters.front());
  }
}

TEST(CaseRegistration, FiltersMatchAcrossModulePathSegments) {
  const struct {
    std::vector<std::string> filters;
    bool exact;
    std::vector<std::string> selected;
  } table[] = {
      {{"json::"},
       false,
       {"json::reader::reads_numbers", "json::rejects_deep_nesting", "json::skipped"}},
      {{"reader::"}, false, {"json::reader::reads_numbers"}},
      {{"json::rejects_deep_nesting"}, true, {"json::rejects_deep_nesting"}},
      {{"rejects_deep_nesting"}, true, {}},  // exact needs the full path
  };
  for (const auto& row : table) {
    RunOptions options;
    options.filters = row.filters;
    options.exact = row.exact;
    EXPECT_EQ(names_of(select_cases(options, registered_cases())), row.selected)
        << row.filters.front();
  }
}

}  // namespace
}  // namespace runner
