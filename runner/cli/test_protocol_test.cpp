/*
 * Checks how a driver's variables become a `TestProtocol` or an error line, and how that protocol
 * affects the options. Each environment is a map handed to `fixed_settings`, so the tests do not
 * touch the variables of their own process. Refusals are compared by their full message, accepted
 * environments by comparing the whole struct. The last tests skip the reading step and build
 * options and protocol by hand. The files that `ProtocolFiles` handles are not exercised here.
 */
#include "runner/cli/test_protocol.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>

namespace runner {
namespace {

// A driver's environment; values given as "\xff..." are not UTF-8.
using Environment = std::map<std::string, std::string, std::less<>>;

// `message` is the complete error line, and it also labels the row when a check fails.
struct RefusedRow {
  Environment environment;
  std::string message;
};

TEST(ReadTestProtocol, RefusesWhatNoDriverWouldSetWithAnErrorLine) {
  // The shard rows probe the edges of the number check: an index equal to the count, signs, words,
  // an empty value, a trailing space, a count of 0 and one too large for 64 bits. A count that is
  // not UTF-8 gets the message about an integer, whereas paths and the filter have their own
  // message about UTF-8. A row with one shard variable expects the message to name the one that is
  // set first, then the missing one.
  const RefusedRow rows[] = {
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "3"}},
       "error: TEST_SHARD_INDEX is `3`, should be a number below TEST_TOTAL_SHARDS (3)."},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "-1"}},
       "error: TEST_SHARD_INDEX is `-1`, should be a number below TEST_TOTAL_SHARDS (3)."},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "one"}},
       "error: TEST_SHARD_INDEX is `one`, should be a number below TEST_TOTAL_SHARDS (3)."},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", ""}},
       "error: TEST_SHARD_INDEX is ``, should be a number below TEST_TOTAL_SHARDS (3)."},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "1 "}},
       "error: TEST_SHARD_INDEX is `1 `, should be a number below TEST_TOTAL_SHARDS (3)."},
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "+1"}},
       "error: TEST_SHARD_INDEX is `+1`, should be a number below TEST_TOTAL_SHARDS (3)."},
      {{{"TEST_TOTAL_SHARDS", "0"}, {"TEST_SHARD_INDEX", "0"}},
       "error: TEST_TOTAL_SHARDS is `0`, should be a positive integer."},
      {{{"TEST_TOTAL_SHARDS", "-3"}, {"TEST_SHARD_INDEX", "0"}},
       "error: TEST_TOTAL_SHARDS is `-3`, should be a positive integer."},
      {{{"TEST_TOTAL_SHARDS", "99999999999999999999999"}, {"TEST_SHARD_INDEX", "0"}},
       "error: TEST_TOTAL_SHARDS is `99999999999999999999999`, should be a positive integer."},
      {{{"TEST_TOTAL_SHARDS", "\xff"}, {"TEST_SHARD_INDEX", "0"}},
       "error: TEST_TOTAL_SHARDS is `\xff`, should be a positive integer."},
      {{{"TEST_TOTAL_SHARDS", "3"}}, "error: TEST_TOTAL_SHARDS is set without TEST_SHARD_INDEX"},
      {{{"TEST_SHARD_INDEX", "0"}}, "error: TEST_SHARD_INDEX is set without TEST_TOTAL_SHARDS"},
      {{{"XML_OUTPUT_FILE", "\xff.xml"}}, "error: XML_OUTPUT_FILE is not valid UTF-8"},
      {{{"XML_OUTPUT_FILE", ""}}, "error: XML_OUTPUT_FILE is empty"},
      {{{"TEST_PREMATURE_EXIT_FILE", ""}}, "error: TEST_PREMATURE_EXIT_FILE is empty"},
      {{{"TEST_SHARD_STATUS_FILE", "\xc0"}}, "error: TEST_SHARD_STATUS_FILE is not valid UTF-8"},
      {{{"TESTBRIDGE_TEST_ONLY", "\xc0"}}, "error: TESTBRIDGE_TEST_ONLY is not valid UTF-8"},
  };
  for (const RefusedRow& row : rows) {
    const auto read = read_test_protocol(fixed_settings(row.environment));
    const auto* error = std::get_if<SettingError>(&read);
    // Stops the test when the environment was accepted, because the next line reads through the
    // pointer.
    ASSERT_NE(error, nullptr) << row.message;
    EXPECT_EQ(error->message, row.message);
  }
}

TEST(ReadTestProtocol, TakesWhatADriverSets) {
  const Environment environment = {
      {"TEST_TOTAL_SHARDS", "3"},
      {"TEST_SHARD_INDEX", "2"},
      {"TEST_SHARD_STATUS_FILE", "/out/status"},
      {"XML_OUTPUT_FILE", "/out/test.xml"},
      {"TEST_PREMATURE_EXIT_FILE", "/out/premature"},
      {"TESTBRIDGE_TEST_ONLY", "pick_spec"},
  };
  const auto read = read_test_protocol(fixed_settings(environment));
  ASSERT_TRUE(std::holds_alternative<TestProtocol>(read));
  TestProtocol expected;
  // The index comes first and the total second, the reverse of the order in the map above. Index 2
  // of 3 is the highest one accepted.
  expected.shard = ShardPart{2, 3};
  // The three paths differ, so a value stored in the wrong field makes the comparison of the
  // structs fail.
  expected.shard_status_file = "/out/status";
  expected.xml_output_file = "/out/test.xml";
  expected.premature_exit_file = "/out/premature";
  expected.test_filter = "pick_spec";
  EXPECT_EQ(std::get<TestProtocol>(read), expected);
}

TEST(ReadTestProtocol, WithoutADriverAsksNothing) {
  // An empty filter is what `--test_filter=` passes: no filter.
  for (const Environment& environment :
       {Environment{}, Environment{{"TESTBRIDGE_TEST_ONLY", ""}}}) {
    const auto read = read_test_protocol(fixed_settings(environment));
    ASSERT_TRUE(std::holds_alternative<TestProtocol>(read));
    // A default `TestProtocol` has every field absent, so an empty filter must come out as no
    // filter at all and not as an empty string.
    EXPECT_EQ(std::get<TestProtocol>(read), TestProtocol{});
  }
}

TEST(WithProtocolSelection, AddsTheFilterAndTheShardAndKeepsTheCommandLine) {
  RunOptions options;
  // Set before combining, to show that the driver's filter lands in its own field and neither
  // replaces this list nor is appended to it.
  options.filters = {"golden"};
  options.exact = true;
  TestProtocol protocol;
  protocol.shard = ShardPart{1, 2};
  protocol.test_filter = "list";
  const RunOptions combined = with_protocol_selection(options, protocol);
  EXPECT_EQ(combined.filters, options.filters);
  EXPECT_TRUE(combined.exact);
  EXPECT_EQ(combined.test_filter, "list");
  EXPECT_EQ(combined.shard, (ShardPart{1, 2}));
}

CaseOutcome passes() {
  return CaseOutcome::pass();
}

TEST(RefuseFilterNamingNoCase, StopsOnlyAFilterThatMatchesNoRegisteredName) {
  // One plain and one ignored case form the registry. The second is a copy of the first with
  // another name and the mark, so they differ in nothing else that matters here.
  CaseDescriptor listed;
  listed.name = "golden_list_empty";
  listed.run = &passes;
  CaseDescriptor ignored = listed;
  ignored.name = "fork_no_context_exits_1";
  ignored.ignore = true;
  const CaseDescriptor registry[] = {ignored, listed};
  struct Row {
    std::optional<std::string> filter;
    bool exact;
    std::optional<std::string> message;
  };
  // The filter follows the same rule as on the command line: "list" is part of `golden_list_empty`
  // and passes, but with `exact` it equals no name and is refused. The star in `golden_*` is an
  // ordinary character, not a wildcard, so it matches nothing.
  const Row rows[] = {
      {std::nullopt, false, std::nullopt},
      {"list", false, std::nullopt},
      {"golden_list_empty", true, std::nullopt},
      {"fork_no_context", false, std::nullopt},  // an ignored case is still a case
      {"golden_*", false, "error: TESTBRIDGE_TEST_ONLY is `golden_*`, which selects no case."},
      {"no_such_case", false,
       "error: TESTBRIDGE_TEST_ONLY is `no_such_case`, which selects no case."},
      {"list", true, "error: TESTBRIDGE_TEST_ONLY is `list`, which selects no case."},
  };
  for (const Row& row : rows) {
    RunOptions options;
    options.test_filter = row.filter;
    options.exact = row.exact;
    // The shard and the other filters do not count: the driver's filter
    // alone names no case.
    options.shard = ShardPart{1, 2};
    // Matches no case, so if these filters were taken into account, the rows that expect no error
    // would fail.
    options.filters = {"nothing_matches_this"};
    const auto refused = refuse_filter_naming_no_case(options, registry);
    // Reduces the error to its text, so that a refusal and its absence can both be compared with
    // the row's optional message.
    EXPECT_EQ(refused ? std::optional(refused->message) : std::nullopt, row.message)
        << row.filter.value_or("(none)");
  }
}

}  // namespace
}  // namespace runner
