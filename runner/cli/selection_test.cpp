/*
 * Checks which registered cases a run or a listing takes, given the filters, skips, shard and
 * modes in `RunOptions`. Name rules are tried on a registry built from the suite's fifteen golden
 * names, and rules about flags on four cases marked as ignored or as expected failures. The
 * selection tests compare the names that `select_cases` returns with literal lists, so both
 * membership and order count. The listing tests pass a recorder to `list_cases` and compare the
 * text it collects, or read back the log file. Refusal of duplicate names is checked by its exact
 * error text.
 */
#include "runner/cli/selection.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "runner/report/result_log.hpp"
#include "test_support/golden_case_names.hpp"
#include "test_support/read_file.hpp"
#include "test_support/scoped_temp_dir.hpp"

namespace runner {
namespace {

CaseOutcome passes() {
  return CaseOutcome::pass();
}

CaseDescriptor named(std::string_view name) {
  CaseDescriptor descriptor;
  descriptor.name = name;
  descriptor.run = &passes;
  return descriptor;
}

// The suite's fifteen cases, in registry order.
const std::array<CaseDescriptor, 15> kGoldenRegistry = [] {
  // The array is filled inside a lambda because it is const afterwards. Its fixed size of 15 is
  // also the number of golden names read, so adding a case to the suite means changing the size
  // here too.
  std::array<CaseDescriptor, 15> registry;
  for (std::size_t i = 0; i < registry.size(); ++i) {
    registry[i] = named(test_support::kGoldenCaseNames[i]);
  }
  return registry;
}();

std::vector<std::string> names_of(const std::vector<CaseDescriptor>& cases) {
  std::vector<std::string> names;
  for (const CaseDescriptor& descriptor : cases) names.emplace_back(descriptor.name);
  return names;
}

// Gives the expected list for a skip: the whole registry, in its order, minus `dropped`. A
// misspelt entry in `dropped` removes nothing, so the expectation comes out one name too long and
// the comparison fails instead of hiding the typo.
std::vector<std::string> all_golden_names_except(const std::vector<std::string>& dropped) {
  std::vector<std::string> names;
  for (const CaseDescriptor& descriptor : kGoldenRegistry) {
    const std::string name(descriptor.name);
    if (std::find(dropped.begin(), dropped.end(), name) == dropped.end()) names.push_back(name);
  }
  return names;
}

// Two cases of one name stop the run: each name's places, a case's file and
// line or a row's number in its table, in registry order; none without.
TEST(DuplicateNames, NameBothPlacesOfEachCollision) {
  // Gives every case the same source path, so in the expected messages the line number alone tells
  // two places apart.
  const auto at = [](std::string_view name, unsigned line) {
    CaseDescriptor descriptor = named(name);
    descriptor.source_path = "src/cases.cpp";
    descriptor.start_line = line;
    return descriptor;
  };
  // The second member counts from 0 and the messages count from 1: 0 here is expected as "row 1",
  // and 2 in the next object as "row 3".
  const TableRowCase first_row{nullptr, 0, "1"};
  const TableRowCase third_row{nullptr, 2, "3"};
  const auto row_of = [&](std::string_view name, const TableRowCase& table_row) {
    CaseDescriptor descriptor = at(name, 40);
    descriptor.table_row = &table_row;
    return descriptor;
  };
  const struct {
    const char* label;
    std::vector<CaseDescriptor> registry;
    std::optional<std::string> error;
  } rows[] = {
      {"unique names", {at("a", 1), at("b", 2), at("a/b", 3)}, std::nullopt},
      {"two cases",
       {at("b", 7), at("a", 1), at("b", 3)},
       "error: two cases are named `b`: src/cases.cpp:7 and src/cases.cpp:3"},
      {"two rows of one label",
       {row_of("t/x", first_row), row_of("t/x", third_row)},
       "error: two cases are named `t/x`: row 1 of the table at src/cases.cpp:40 and row 3 of "
       "the table at src/cases.cpp:40"},
      {"a row and a case",
       {row_of("t/x", first_row), at("t/x", 9)},
       "error: two cases are named `t/x`: row 1 of the table at src/cases.cpp:40 and "
       "src/cases.cpp:9"},
      {"three of one name and two of another",
       {at("z", 1), at("y", 2), at("z", 3), at("y", 4), named("z")},
       "error: two cases are named `y`: src/cases.cpp:2 and src/cases.cpp:4\n"
       "error: 3 cases are named `z`: src/cases.cpp:1, src/cases.cpp:3 and an entry without a "
       "source position"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(refuse_duplicate_names(row.registry), row.error) << row.label;
  }
  EXPECT_EQ(refuse_duplicate_names(kGoldenRegistry), std::nullopt) << "the suite's names";
}

// One call of `select_cases`: `exact` applies to the filters and to the skips alike, and
// `expected` is in registry order.
struct SelectionRow {
  std::vector<std::string> filters;
  std::vector<std::string> skip;
  bool exact;
  std::vector<std::string> expected;
};

TEST(SelectCases, FiltersAndSkipsOnTheSuiteNames) {
  // The five names that contain `pick_spec`. As a substring skip the word removes them all; with
  // `exact` it equals no name and removes nothing.
  const std::vector<std::string> pick_spec{
      "pick_spec_all_online_agents_emits_all_live",
      "pick_spec_one_offline_agent_emits_auto",
      "pick_spec_resolve_invalid_id_returns_error",
      "pick_spec_three_offline_agents_emits_pick_sorted_by_recency",
      "pick_spec_zero_agents_emits_prompt_new",
  };
  // Without `exact` a filter matches any part of a name and respects case: "pulse" finds one case,
  // "Pulse" none. An empty filter matches everything. A skip wins over a filter: "golden" matches
  // eight names, skipping "psyche" takes away four, and four remain. Matching needs one unbroken
  // piece of the name, so skipping "list_empty" drops `golden_list_empty` but keeps
  // `golden_list_psyches_empty`.
  const std::vector<SelectionRow> rows{
      {{}, {}, false, all_golden_names_except({})},
      {{"pulse"}, {}, false, {"golden_pulse_wait_too_short"}},
      {{"pulse"}, {}, true, {}},
      {{"golden_pulse_wait_too_short"}, {}, true, {"golden_pulse_wait_too_short"}},
      {{"context"}, {}, false, {"fork_no_context_exits_1", "golden_context_save"}},
      // Any filter may match; the registry order stays.
      {{"unknown_cmd", "fork_"},
       {},
       false,
       {"fork_invalid_src_id_rejected", "fork_no_context_exits_1", "golden_unknown_cmd"}},
      {{"Pulse"}, {}, false, {}},
      {{""}, {}, false, all_golden_names_except({})},
      {{}, {"pick_spec"}, false, all_golden_names_except(pick_spec)},
      {{}, {"pick_spec"}, true, all_golden_names_except({})},
      {{}, {"golden_list_empty"}, true, all_golden_names_except({"golden_list_empty"})},
      {{},
       {"list"},
       false,
       all_golden_names_except({"golden_list_empty", "golden_list_psyches_empty"})},
      {{},
       {"list_empty", "download"},
       false,
       all_golden_names_except(
           {"golden_list_empty", "golden_psyche_download_exists", "golden_psyche_download_none"})},
      {{"golden"},
       {"psyche"},
       false,
       {"golden_context_save", "golden_list_empty", "golden_pulse_wait_too_short",
        "golden_unknown_cmd"}},
  };
  for (const SelectionRow& row : rows) {
    RunOptions options;
    options.filters = row.filters;
    options.skip = row.skip;
    options.exact = row.exact;
    // The rows carry no label, so the failure text is put together from the inputs. The quotes
    // make an empty filter visible.
    std::string where = std::string("exact=") + (row.exact ? "yes" : "no");
    for (const std::string& filter : row.filters) where += " filter '" + filter + "'";
    for (const std::string& skip : row.skip) where += " skip '" + skip + "'";
    EXPECT_EQ(names_of(select_cases(options, kGoldenRegistry)), row.expected) << where;
  }
}

TEST(SelectCases, TheDriverFilterNarrowsTheCommandLineFilters) {
  struct Row {
    std::vector<std::string> filters;
    std::string test_filter;
    bool exact;
    std::vector<std::string> expected;
  };
  // Command-line filters are alternatives to each other, but the driver's filter is a further
  // condition on top. "golden" alone matches eight cases and "list" cuts them to two, while
  // "fork_" and "list" share no case and leave nothing. `exact` governs the driver's filter too:
  // "pulse" then equals no name.
  const std::vector<Row> rows{
      {{}, "pulse", false, {"golden_pulse_wait_too_short"}},
      {{}, "pulse", true, {}},
      {{}, "golden_list_empty", true, {"golden_list_empty"}},
      // Both must match: a case the command line leaves out stays out.
      {{"golden"}, "list", false, {"golden_list_empty", "golden_list_psyches_empty"}},
      {{"fork_"}, "list", false, {}},
  };
  for (const Row& row : rows) {
    RunOptions options;
    options.filters = row.filters;
    options.test_filter = row.test_filter;
    options.exact = row.exact;
    EXPECT_EQ(names_of(select_cases(options, kGoldenRegistry)), row.expected)
        << "driver filter '" << row.test_filter << "'";
  }
}

// Every case the filters keep runs in exactly one shard, whatever the count
// (more shards than cases leaves some empty), and the parts are balanced.
TEST(SelectCases, ShardsSplitTheSelectionIntoDisjointParts) {
  // Runs once with the full suite of 15 and once with 7 cases, five from "pick_spec" and two from
  // "fork", because the split has to work on what the filters leave, not on the registry.
  for (const std::vector<std::string>& filters :
       {std::vector<std::string>{}, std::vector<std::string>{"pick_spec", "fork"}}) {
    RunOptions unsharded;
    unsharded.filters = filters;
    const std::vector<std::string> selected = names_of(select_cases(unsharded, kGoldenRegistry));
    // Going up to 17 passes both selection sizes, 15 and 7, so shard counts above the number of
    // cases are covered.
    for (std::size_t total = 1; total <= 17; ++total) {
      std::map<std::string, int> runs;
      // Starts at the highest value a part can have, and `largest` at the lowest, so the first
      // shard sets both. After that `largest` is never below `smallest`, and the unsigned
      // subtraction further down cannot wrap.
      std::size_t smallest = selected.size();
      std::size_t largest = 0;
      for (std::size_t index = 0; index < total; ++index) {
        RunOptions options = unsharded;
        options.shard = ShardPart{index, total};
        const std::vector<std::string> part = names_of(select_cases(options, kGoldenRegistry));
        // Sorted names stand for registry order here, which works because the golden names are
        // registered alphabetically. An unsorted registry would break this check and the
        // comparison of the union below.
        EXPECT_TRUE(std::is_sorted(part.begin(), part.end())) << "registry order in the part";
        for (const std::string& name : part) ++runs[name];
        smallest = std::min(smallest, part.size());
        largest = std::max(largest, part.size());
      }
      std::vector<std::string> union_of_parts;
      // The map yields its names sorted, so the union can be compared directly with `selected`. A
      // count of 1 rules out a case that runs twice, and the comparison rules out one that no
      // shard runs.
      for (const auto& [name, count] : runs) {
        EXPECT_EQ(count, 1) << name << " with " << total << " shards";
        union_of_parts.push_back(name);
      }
      EXPECT_EQ(union_of_parts, selected) << total << " shards";
      // For example, 15 cases in 4 shards must come out as three parts of 4 and one of 3.
      EXPECT_LE(largest - smallest, 1u) << total << " shards";
    }
  }
}

// Pins the actual assignment, not just its properties. Counting from 0, the expected cases stand
// at positions 1, 4, 7, 10 and 13 of the registry, those that leave remainder 1 when divided by 3.
// Separate processes rely on this: each computes only its own part, so a changed rule has to show
// up here.
TEST(SelectCases, AShardIsTheSameOnEveryRun) {
  RunOptions options;
  options.shard = ShardPart{1, 3};
  EXPECT_EQ(names_of(select_cases(options, kGoldenRegistry)),
            (std::vector<std::string>{
                "fork_no_context_exits_1", "golden_list_empty", "golden_psyche_download_none",
                "pick_spec_all_online_agents_emits_all_live",
                "pick_spec_three_offline_agents_emits_pick_sorted_by_recency"}));
}

// A small registry with an ignored case and expected failures of both kinds.
std::array<CaseDescriptor, 4> marked_registry() {
  std::array<CaseDescriptor, 4> registry{named("a_plain"), named("b_ignored"),
                                         named("c_expected_any"), named("d_expected_text")};
  // Only this case is ignored, and it is not an expected failure, so the ignored modes and the
  // exclusion of expected failures can be told apart.
  registry[1].ignore = true;
  registry[1].ignore_message = "slow";
  registry[2].expected_failure = {ExpectedFailureKind::any, {}};
  registry[3].expected_failure = {ExpectedFailureKind::containing, "boom"};
  return registry;
}

// `b_ignored_still_marked` is the `ignore` flag expected on the returned copy of `b_ignored`. It
// is separate from being selected, since a mode can keep the case and clear the flag.
struct MarkedRow {
  IgnoredMode ignored_mode;
  bool exclude_expected_failure;
  std::vector<std::string> expected;
  bool b_ignored_still_marked;  // when b_ignored is selected
};

TEST(SelectCases, IgnoredModesAndExpectedFailures) {
  const std::array<CaseDescriptor, 4> registry = marked_registry();
  // `no` still selects the ignored case but leaves it marked, `yes` selects the same four and
  // clears the mark, and `only` keeps just the ignored case, also cleared. Excluding expected
  // failures drops both kinds, `c_expected_any` and `d_expected_text`, and combines with the mode.
  const std::vector<MarkedRow> rows{
      {IgnoredMode::no, false, {"a_plain", "b_ignored", "c_expected_any", "d_expected_text"}, true},
      {IgnoredMode::yes,
       false,
       {"a_plain", "b_ignored", "c_expected_any", "d_expected_text"},
       false},
      {IgnoredMode::only, false, {"b_ignored"}, false},
      {IgnoredMode::no, true, {"a_plain", "b_ignored"}, true},
      {IgnoredMode::only, true, {"b_ignored"}, false},
  };
  for (const MarkedRow& row : rows) {
    RunOptions options;
    options.ignored_mode = row.ignored_mode;
    options.exclude_expected_failure = row.exclude_expected_failure;
    const std::vector<CaseDescriptor> selected = select_cases(options, registry);
    const std::string where = "mode " + std::to_string(static_cast<int>(row.ignored_mode)) +
                              (row.exclude_expected_failure ? " excluding" : "");
    EXPECT_EQ(names_of(selected), row.expected) << where;
    for (const CaseDescriptor& descriptor : selected) {
      const bool expected_ignore = descriptor.name == "b_ignored" && row.b_ignored_still_marked;
      EXPECT_EQ(descriptor.ignore, expected_ignore) << where << ": " << descriptor.name;
      // Only the flag changes; the reason stays for the reports.
      if (descriptor.name == "b_ignored") {
        EXPECT_STREQ(descriptor.ignore_message, "slow");
      }
    }
  }
  EXPECT_TRUE(registry[1].ignore) << "the registry itself must not change";
}

// `named` marks no case as ignored, so this mode has nothing to pick, and an empty result is a
// valid answer, not an error.
TEST(SelectCases, OnlyIgnoredSelectsNoneOfTheSuite) {
  RunOptions options;
  options.ignored_mode = IgnoredMode::only;
  EXPECT_TRUE(select_cases(options, kGoldenRegistry).empty());
}

/// Records the listing reactions as text.
class ListingRecorder : public ReportFormatter {
 public:
  ListingRecorder() : ReportFormatter(discarded_output()) {}
  // The run reactions are recorded as well, although a listing should cause none: a stray call
  // then adds a line and breaks the exact comparison of `events`.
  void on_run_start(std::size_t, std::optional<std::uint64_t>) override { events += "run start\n"; }
  void on_case_start(const CaseDescriptor&) override { events += "case start\n"; }
  void on_case_timeout(const CaseDescriptor&) override { events += "timeout\n"; }
  void on_case_result(const CompletedCase&, const RunTally&) override { events += "result\n"; }
  bool on_run_finish(const RunTally&) override {
    events += "run finish\n";
    return true;
  }
  void on_listing_start() override { events += "start\n"; }
  void on_listed_case(const CaseDescriptor& descriptor) override {
    // Writes the flag as the descriptor carries it at this point, which makes visible whether the
    // selection cleared it.
    events += "case " + std::string(descriptor.name) + (descriptor.ignore ? " ignored" : "") + "\n";
  }
  void on_listing_end(std::size_t tests, std::size_t benchmarks, std::size_t ignored) override {
    events += "end " + std::to_string(tests) + " tests, " + std::to_string(benchmarks) +
              " benchmarks, " + std::to_string(ignored) + " ignored\n";
  }

  std::string events;
};

// The body does nothing because the listing tests only need a value for `bench`; setting it is
// what turns a case into a benchmark in the counts and the log.
void bench_body(Bencher&) {}

using TempDir = test_support::ScopedTempDir;

using test_support::read_file;

TEST(ListCases, ReportsTheSelectionInOrderWithCounts) {
  std::array<CaseDescriptor, 4> registry = marked_registry();
  registry[3].bench = &bench_body;  // d_expected_text becomes a benchmark
  RunOptions options;
  // Leaves three cases. `b_ignored` counts as a test and as ignored at once, which is why the end
  // line adds up to four: 2 tests, 1 benchmark, 1 ignored.
  options.skip = {"a_plain"};
  ListingRecorder recorder;
  list_cases(options, registry, recorder, nullptr);
  EXPECT_EQ(recorder.events,
            "start\n"
            "case b_ignored ignored\n"
            "case c_expected_any\n"
            "case d_expected_text\n"
            "end 2 tests, 1 benchmarks, 1 ignored\n");

  options.ignored_mode = IgnoredMode::yes;
  // The recorder only appends, so without this the second listing would be compared together with
  // the first.
  recorder.events.clear();
  list_cases(options, registry, recorder, nullptr);
  EXPECT_EQ(recorder.events,
            "start\n"
            "case b_ignored\n"
            "case c_expected_any\n"
            "case d_expected_text\n"
            "end 2 tests, 1 benchmarks, 0 ignored\n");
}

TEST(ListCases, EmptySelectionStillStartsAndEnds) {
  RunOptions options;
  options.filters = {"nothing matches this"};
  ListingRecorder recorder;
  list_cases(options, kGoldenRegistry, recorder, nullptr);
  EXPECT_EQ(recorder.events, "start\nend 0 tests, 0 benchmarks, 0 ignored\n");
}

TEST(ListCases, TruncatesTheLogAndWritesALinePerCase) {
  TempDir dir;
  const std::string log_path = dir.file("runner.log").string();
  // The temporary stream is destroyed at the end of this statement, so the old text is written and
  // the file closed before `list_cases` opens it.
  std::ofstream(log_path) << "left from an earlier run\n";
  std::array<CaseDescriptor, 4> registry = marked_registry();
  registry[0].bench = &bench_body;
  RunOptions options;
  options.logfile = log_path;
  // Picks `a_plain`, made a benchmark above, and `c_expected_any`, so that both kinds of log line
  // appear. The leftover line must be gone.
  options.filters = {"a_", "c_"};
  ListingRecorder recorder;
  list_cases(options, registry, recorder);
  EXPECT_EQ(read_file(log_path), "benchmark a_plain\ntest c_expected_any\n");
}

TEST(ListCases, ALogThatCannotBeCreatedStopsBeforeAnyListing) {
  TempDir dir;
  RunOptions options;
  // The directory `missing` is never created, so opening the log fails. The recorder staying empty
  // shows that the log is opened before the first listing reaction.
  options.logfile = dir.file("missing/runner.log").string();
  ListingRecorder recorder;
  EXPECT_THROW(list_cases(options, kGoldenRegistry, recorder), std::system_error);
  EXPECT_EQ(recorder.events, "");
}

}  // namespace
}  // namespace runner
