#include "runner/report/report.hpp"

#include <gtest/gtest.h>

#include "runner/report/json_report.hpp"
#include "runner/report/junit_report.hpp"
#include "runner/report/pretty_report.hpp"
#include "runner/report/report_test_output.hpp"
#include "runner/report/terse_report.hpp"

namespace runner {
namespace {

TEST(MakeFormatter, EachFormatByName) {
  testing::StringOutput output;
  const auto made = [&](ReportFormat format) { return make_formatter({.format = format}, output); };
  EXPECT_NE(dynamic_cast<PrettyReport*>(made(ReportFormat::pretty).get()), nullptr);
  EXPECT_NE(dynamic_cast<TerseReport*>(made(ReportFormat::terse).get()), nullptr);
  EXPECT_NE(dynamic_cast<JsonReport*>(made(ReportFormat::json).get()), nullptr);
  EXPECT_NE(dynamic_cast<JunitReport*>(made(ReportFormat::junit).get()), nullptr);
}

TEST(MakeFormatter, PassesTheConfigurationOn) {
  testing::StringOutput output;
  const CaseDescriptor a = testing::plain_case("a");
  for (const ReportFormat format : {ReportFormat::pretty, ReportFormat::terse}) {
    auto formatter =
        make_formatter({.format = format, .use_color = true, .several_workers = true}, output);
    formatter->on_case_start(a);
    formatter->on_case_result(testing::completed(a, Passed{}), RunTally{});
  }
  EXPECT_EQ(output.take(), "test a ... <green>ok</>\n<green>.</>");
  auto json = make_formatter({.format = ReportFormat::json, .show_output = true}, output);
  json->on_case_result(testing::completed(a, Passed{}, "said"), RunTally{});
  EXPECT_NE(output.take().find(R"("stdout": "said")"), std::string::npos);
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
