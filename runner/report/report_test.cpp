#include "runner/report/report.hpp"

#include <gtest/gtest.h>

#include "runner/report/report_test_output.hpp"

namespace runner {
namespace {

// Each format is made by its name and given the configuration: what it writes
// for the start of a run of one passed case shows which one was made.
TEST(MakeFormatter, MakesEachFormatByNameAndPassesTheConfigurationOn) {
  const CaseDescriptor a = testing::plain_case("a");
  struct Row {
    ReportFormat format;
    std::string_view written;
  };
  const Row rows[] = {
      {ReportFormat::pretty, "\nrunning 1 test\ntest a ... <green>ok</>\n"},
      {ReportFormat::terse, "\nrunning 1 test\n<green>.</>"},
      {ReportFormat::json,
       "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 1 }\n"
       "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"a\" }\n"
       "{ \"type\": \"test\", \"name\": \"a\", \"event\": \"ok\", \"stdout\": \"said\" }\n"},
      // JUnit holds the results until the run finishes.
      {ReportFormat::junit, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
  };
  for (const Row& row : rows) {
    testing::StringOutput output;
    auto formatter = make_formatter(
        {.format = row.format, .use_color = true, .several_workers = true, .show_output = true},
        output);
    formatter->on_run_start(1, std::nullopt);
    formatter->on_case_start(a);
    formatter->on_case_result(testing::completed(a, Passed{}, "said"), RunTally{});
    EXPECT_EQ(output.take(), row.written);
  }
}

// Each format made by its name lists in its own form: pretty and JUnit in
// the pretty one, terse without the counts at the end, JSON as events.
TEST(ReportFormatter, EachFormatListsInItsOwnForm) {
  const CaseDescriptor a = testing::plain_case("a");
  const std::string pretty = "a: test\n\n1 test, 0 benchmarks\n";
  struct Row {
    ReportFormat format;
    std::string listing;
  };
  const Row rows[] = {
      {ReportFormat::pretty, pretty},
      {ReportFormat::junit, pretty},
      {ReportFormat::terse, "a: test\n"},
      {ReportFormat::json,
       "{ \"type\": \"suite\", \"event\": \"discovery\" }\n"
       "{ \"type\": \"test\", \"event\": \"discovered\", \"name\": \"a\", \"ignore\": false, "
       "\"ignore_message\": \"\", \"source_path\": \"\", \"start_line\": 0, \"start_col\": 0, "
       "\"end_line\": 0, \"end_col\": 0 }\n"
       "{ \"type\": \"suite\", \"event\": \"completed\", \"tests\": 1, \"benchmarks\": 0, "
       "\"total\": 1, \"ignored\": 0 }\n"},
  };
  for (const Row& row : rows) {
    testing::StringOutput output;
    auto formatter = make_formatter({.format = row.format}, output);
    formatter->on_listing_start();
    formatter->on_listed_case(a);
    formatter->on_listing_end(1, 0, 0);
    EXPECT_EQ(output.take(), row.listing) << "format " << static_cast<int>(row.format);
  }
}

}  // namespace
}  // namespace runner
