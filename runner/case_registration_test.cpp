// What the registration macros put into the registry: names that are module
// paths or any text, byte order of the full name, the identifier's position,
// attributes found through the identifier, and how filters then select.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "runner/case.hpp"
#include "runner/cli/selection.hpp"

RUNNER_NAMED_CASE(rejects_deep_nesting, "json::rejects_deep_nesting") {}
RUNNER_NAMED_CASE(reads_numbers, "json::reader::reads_numbers") {}
RUNNER_NAMED_CASE(accented, "\xc3\xa9t\xc3\xa9") {}  // "été": bytes above 0x7f sort last
RUNNER_CASE(zebra) {}
RUNNER_NAMED_CASE(skipped, "json::skipped") {}
RUNNER_ATTRIBUTES(skipped, {.ignore = true, .ignore_message = "slow"});
RUNNER_CASE(plain_attributes) {}
RUNNER_ATTRIBUTES(plain_attributes, {.test_type = runner::TestType::unit});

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
  EXPECT_EQ(names_of(registered_cases()),
            (std::vector<std::string>{"json::reader::reads_numbers", "json::rejects_deep_nesting",
                                      "json::skipped", "plain_attributes", "zebra",
                                      "\xc3\xa9t\xc3\xa9"}));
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
