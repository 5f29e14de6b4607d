#include "runner/report/report.hpp"

#include <gtest/gtest.h>

#include "runner/report/pretty_report.hpp"
#include "runner/report/report_test_output.hpp"
#include "runner/report/terse_report.hpp"

namespace runner {
namespace {

TEST(MakeFormatter, ConsoleFormatsByName) {
  testing::StringOutput output;
  RunOptions options;
  options.format = ReportFormat::pretty;
  EXPECT_NE(dynamic_cast<PrettyReport*>(make_formatter(options, output, {}).get()), nullptr);
  options.format = ReportFormat::terse;
  EXPECT_NE(dynamic_cast<TerseReport*>(make_formatter(options, output, {}).get()), nullptr);
}

TEST(MakeFormatter, PassesTheSetupOn) {
  testing::StringOutput output;
  const CaseDescriptor a = testing::plain_case("a");
  RunOptions options;
  for (const ReportFormat format : {ReportFormat::pretty, ReportFormat::terse}) {
    options.format = format;
    auto formatter = make_formatter(options, output, {.use_color = true, .several_workers = true});
    formatter->on_case_start(a);
    formatter->on_case_result(testing::completed(a, Passed{}), RunTally{});
  }
  EXPECT_EQ(output.take(), "test a ... <green>ok</>\n<green>.</>");
}

}  // namespace
}  // namespace runner
