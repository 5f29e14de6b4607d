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

TEST(ReportFormatter, EveryFormatButTerseListsInThePrettyForm) {
  const CaseDescriptor a = testing::plain_case("a");
  std::string pretty_listing;
  for (const ReportFormat format : {ReportFormat::pretty, ReportFormat::junit}) {
    testing::StringOutput output;
    auto formatter = make_formatter({.format = format}, output);
    formatter->on_listing_start();
    formatter->on_listed_case(a);
    formatter->on_listing_end(1, 0, 0);
    if (pretty_listing.empty())
      pretty_listing = output.take();
    else
      EXPECT_EQ(output.take(), pretty_listing);
  }
  EXPECT_EQ(pretty_listing, "a: test\n\n1 test, 0 benchmarks\n");
}

}  // namespace
}  // namespace runner
