/*
 * Pins down two things about a failure as the reports show it: which part of its text stands for
 * it on one line, and which place it points at. The results are built by hand, so no case has to
 * run.
 */
#include "runner/report/failure_facts.hpp"

#include <gtest/gtest.h>

namespace runner {
namespace {

TEST(FailureFacts, TheFirstLineIsTheFirstThatHoldsMoreThanBlanksUpToAnyLineBreak) {
  struct Row {
    std::string_view text;
    std::string_view first_line;
  };
  const Row rows[] = {
      {"one line", "one line"},
      {"first\nsecond", "first"},
      {"\n \t\n  indented\nnext", "  indented"},
      {"carriage\rreturn", "carriage"},
      {"windows\r\nline", "windows"},
      {" \t\r\n", ""},
      {"", ""},
  };
  for (const Row& row : rows) {
    const FailureFacts facts{"assert", row.text, {}};
    EXPECT_EQ(facts.first_line(), row.first_line) << row.text;
  }
}

TEST(FailureFacts, PointAtTheFailedCheckElseWhereTheCaseWasRegistered) {
  CaseDescriptor descriptor;
  descriptor.source_path = "src/cases.cpp";
  descriptor.start_line = 2;
  descriptor.start_col = 13;
  CompletedCase completed{0, &descriptor, Failed{}, std::nullopt, ""};
  EXPECT_EQ(failure_facts(completed)->place.line, 2u);
  completed.failure = CaseFailure{nullptr, SourceLocation{"src/checks.cpp", 40, 7}};
  const FailureFacts facts = *failure_facts(completed);
  EXPECT_EQ(facts.place.file, "src/checks.cpp");
  EXPECT_EQ(facts.place.line, 40u);
  EXPECT_EQ(facts.place.column, 7u);
  EXPECT_EQ(facts.text, "") << "no message was kept";
  // The failure is still set, so this shows that the verdict alone decides whether there are
  // facts.
  completed.verdict = Passed{};
  EXPECT_FALSE(failure_facts(completed).has_value());
}

}  // namespace
}  // namespace runner
