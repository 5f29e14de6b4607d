/*
 * Checks the summary at three levels: the escaping of one cell, the choice of what to append for a
 * given state of the file, and whole runs written to a file in a temporary directory. The first
 * two are tables of inputs with the exact text expected. The run tests pass results in by hand and
 * compare the complete file. Their tallies are also filled in by hand, not computed from the
 * results, so the two must be kept in step when either changes.
 */
#include "runner/report/step_summary.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "runner/report/report_test_output.hpp"
#include "test_support/read_file.hpp"
#include "test_support/scoped_temp_dir.hpp"
#include "text/path_text.hpp"

namespace runner {
namespace {

// Parentheses are outside the escaped set, which is why the link keeps them while its brackets
// become references. The byte 0xFF is not UTF-8 and comes out as the three bytes of the
// replacement character.
TEST(StepSummary, ACellReadsAsTextWhateverMarkupItHolds) {
  struct Row {
    std::string_view text;
    std::string_view cell;
  };
  const Row rows[] = {
      {"plain words, and (parentheses).", "plain words, and (parentheses)."},
      {"a | b", "a &#124; b"},
      {"`code` *em* _em_ ~del~ [link](x)",
       "&#96;code&#96; &#42;em&#42; &#95;em&#95; &#126;del&#126; "
       "&#91;link&#93;(x)"},
      {"<b>&amp;</b>", "&#60;b&#62;&#38;amp;&#60;/b&#62;"},
      {"@someone fixes #12 :tada: $x$ \\n",
       "&#64;someone fixes &#35;12 &#58;tada&#58; &#36;x&#36; "
       "&#92;n"},
      {"tab\there \xff", "tab here \xEF\xBF\xBD"},
  };
  for (const Row& row : rows) EXPECT_EQ(markdown_cell_text(row.text), row.cell) << row.text;
}

// One table across the processes of a step: the header only where the file
// does not end in the table; less, then nothing, as the file nears 1 MiB.
TEST(StepSummary, AnAdditionOpensTheTableOnlyWhereTheFileDoesNotEndInItAndKeepsToTheLimit) {
  const std::string header(kStepSummaryHeader);
  const std::string table = header + "| a | passed | 0.001 s |  |\n";
  const std::string rows = "| b | failed | 0.002 s | why |\n";
  const std::string counts = "| **p**: 9 cases | failed | 1.000 s | 8 passed, 1 failed |\n";
  // Ten bytes short of the budget, so the header cannot fit below it, while the counts row still
  // has room under the second limit.
  const std::string large(kStepSummaryBudget - 10, 'x');
  // Exactly the second limit, so even one more byte is too many.
  const std::string huge(kStepSummaryLastRoom, 'x');
  struct Row {
    const char* label;
    std::string held;
    std::uint64_t size;  // what the file holds; the held text is all of it unless larger
    std::string added;
  };
  // Apart from the last row, each size is the length of its text: "Built.\n" is 7 bytes, and
  // "\nDeployed.\n" adds 11 to the table. The last row gives a size of 5 MiB with no text, so only
  // the size can lead to the empty answer.
  const Row rows_table[] = {
      {"an empty file", "", 0, header + rows},
      {"another step's summary", "Built.\n", 7, "\n" + header + rows},
      {"another step's summary without a line end", "Built.", 6, "\n\n" + header + rows},
      {"the table of an earlier process", table, table.size(), rows},
      {"the table, then another step's text", table + "\nDeployed.\n", table.size() + 11,
       "\n" + header + rows},
      {"near the budget", large, large.size(), "\n\n" + header + counts},
      {"past the last room", huge, huge.size(), ""},
      {"too large to be read", "", 5 * 1024 * 1024, ""},
  };
  for (const Row& row : rows_table) {
    EXPECT_EQ(step_summary_addition({row.held, row.size}, rows, counts), row.added) << row.label;
  }
}

CaseDescriptor named(std::string_view name) {
  CaseDescriptor descriptor;
  descriptor.name = name;
  return descriptor;
}

CompletedCase result(const CaseDescriptor& descriptor, CaseVerdict verdict,
                     std::chrono::milliseconds elapsed, std::string message = {}) {
  CompletedCase completed = testing::completed(descriptor, std::move(verdict));
  completed.elapsed = elapsed;
  // Without a message the failure stays as testing::completed left it.
  if (!message.empty()) {
    completed.failure = CaseFailure{std::make_shared<const std::string>(std::move(message)), {}};
  }
  return completed;
}

using namespace std::chrono_literals;

TEST(StepSummary, ShowsTheCountsTheFailuresWithTheirFirstLinesAndTheFiveSlowest) {
  const test_support::ScopedTempDir scratch;
  const std::string path = text::path_text(scratch.file("summary.md"));
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the summary appends to it.
  std::ofstream(path, std::ios::binary) << "Built.\n";
  // Filled completely before a result is made from an element, so growth cannot move a descriptor
  // in use.
  std::vector<CaseDescriptor> cases;
  for (const char* name : {"p1", "p2", "p3", "p4", "p5", "p6", "ignored", "fails", "noted"})
    cases.push_back(named(name));
  StepSummary summary(path, "tests");
  RunTally tally;
  summary.on_run_start(cases.size(), std::nullopt);
  // The times rise from 10 to 60 ms, so every case goes to the front of the list, and p1 is pushed
  // out when p6 arrives.
  for (int i = 0; i < 6; ++i) {
    summary.on_case_result(result(cases[i], Passed{}, std::chrono::milliseconds(10 * (i + 1))),
                           tally);
  }
  summary.on_case_result(result(cases[6], Ignored{}, 0ms), tally);
  // The message has an empty line, six short ones and a long one. The empty line is skipped, five
  // are shown, and the mark stands for the rest; the line of 300 bytes is not reached, so no cut
  // by length shows.
  summary.on_case_result(
      result(cases[7], Failed{}, 3ms, "\nfirst\n2\n3\n4\n5\n6\n" + std::string(300, 'y')), tally);
  // No message is given here; the text in the expected row comes from the verdict.
  summary.on_case_result(result(cases[8], FailedTimeLimit{}, 1500ms), tally);
  // Two failures and five slowest cases make seven rows for a total of nine, so the counts row is
  // expected first.
  tally.total = 9;
  tally.passed = 6;
  tally.failed = 2;
  tally.ignored = 1;
  tally.filtered_out = 3;
  tally.duration = 2s;
  // False comes from the tally, although the append itself succeeded.
  EXPECT_FALSE(summary.on_run_finish(tally));
  EXPECT_EQ(test_support::read_file(path),
            "Built.\n\n" + std::string(kStepSummaryHeader) +
                "| **tests**: 9 cases | failed | 2.000 s | 6 passed, 2 failed, 1 ignored, 3 "
                "filtered out |\n"
                "| fails | failed | 0.003 s | first<br>2<br>3<br>4<br>5<br>… |\n"
                "| noted | over its time limit | 1.500 s | time limit exceeded |\n"
                "| p6 | passed | 0.060 s |  |\n"
                "| p5 | passed | 0.050 s |  |\n"
                "| p4 | passed | 0.040 s |  |\n"
                "| p3 | passed | 0.030 s |  |\n"
                "| p2 | passed | 0.020 s |  |\n");
}

// CTest runs one process per case: each adds its row to the one table.
TEST(StepSummary, ProcessesOfOneStepAddTheirRowsToOneTable) {
  const test_support::ScopedTempDir scratch;
  const std::string path = text::path_text(scratch.file("summary.md"));
  // Each pass stands for one process, with a formatter of its own on the shared file. The second
  // finds the first one's table and adds its row without a header.
  for (const std::string_view name : {"first", "second"}) {
    const CaseDescriptor descriptor = named(name);
    StepSummary summary(path, "tests");
    RunTally tally;
    tally.total = 1;
    tally.passed = 1;
    // A filtered-out case alone does not bring in the counts row, since the one row already covers
    // the total of 1.
    tally.filtered_out = 1;
    summary.on_case_result(result(descriptor, Passed{}, 1ms), tally);
    summary.on_run_finish(tally);
  }
  EXPECT_EQ(test_support::read_file(path), std::string(kStepSummaryHeader) +
                                               "| first | passed | 0.001 s |  |\n"
                                               "| second | passed | 0.001 s |  |\n");
}

}  // namespace
}  // namespace runner
