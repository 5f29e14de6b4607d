#include "runner/exec/case_call.hpp"

#include <gtest/gtest.h>

namespace runner {
namespace {

using namespace std::chrono_literals;

CaseDescriptor expecting(ExpectedFailure expected, std::string_view source_path = "src/a.cpp") {
  CaseDescriptor descriptor;
  descriptor.name = "some_case";
  descriptor.expected_failure = expected;
  descriptor.source_path = source_path;
  descriptor.start_line = 12;
  descriptor.start_col = 5;
  return descriptor;
}

// "passed", "failed" or "note:<text>" for comparing verdicts in a table.
std::string describe(const CaseVerdict& verdict) {
  if (std::holds_alternative<Passed>(verdict)) return "passed";
  if (std::holds_alternative<Failed>(verdict)) return "failed";
  if (const auto* noted = std::get_if<FailedWithNote>(&verdict)) return "note:" + noted->note;
  if (std::holds_alternative<FailedTimeLimit>(verdict)) return "time limit";
  return "other";
}

const ExpectedFailure kNone{};
const ExpectedFailure kAny{ExpectedFailureKind::any, {}};
const ExpectedFailure kContaining{ExpectedFailureKind::containing, "needle"};

struct JudgeRow {
  const char* label;
  ExpectedFailure expected;
  std::string_view source_path;
  CallEnd end;
  std::string verdict;
};

TEST(Judge, VerdictTable) {
  const JudgeRow rows[] = {
      {"plain case completes", kNone, "src/a.cpp", CallEnd::completed(), "passed"},
      {"plain case fails", kNone, "src/a.cpp", CallEnd::failure("boom"), "failed"},
      {"plain case throws without text", kNone, "src/a.cpp", CallEnd::failure_without_text("int"),
       "failed"},
      {"any: completes", kAny, "src/a.cpp", CallEnd::completed(),
       "note:test did not panic as expected at src/a.cpp:12:5"},
      {"any: completes, no source path", kAny, "", CallEnd::completed(),
       "note:test did not panic as expected"},
      {"any: fails", kAny, "src/a.cpp", CallEnd::failure("boom"), "passed"},
      {"any: fails without text", kAny, "src/a.cpp", CallEnd::failure_without_text("int"),
       "passed"},
      {"containing: completes", kContaining, "src/a.cpp", CallEnd::completed(),
       "note:test did not panic as expected at src/a.cpp:12:5"},
      {"containing: message holds the text", kContaining, "src/a.cpp",
       CallEnd::failure("a needle in hay"), "passed"},
      {"containing: message lacks the text", kContaining, "src/a.cpp",
       CallEnd::failure("just \"hay\""),
       "note:panic did not contain expected string\n"
       "      panic message: \"just \\\"hay\\\"\"\n"
       " expected substring: \"needle\""},
      {"containing: failure without text", kContaining, "src/a.cpp",
       CallEnd::failure_without_text("Widget"),
       "note:expected panic with string value,\n"
       " found non-string value: `\"Widget\"`\n"
       "     expected substring: \"needle\""},
  };
  for (const JudgeRow& row : rows) {
    EXPECT_EQ(describe(judge(expecting(row.expected, row.source_path), row.end)), row.verdict)
        << row.label;
  }
}

TEST(Judge, TimeLimitTurnsOnlyAnEnforcedCriticalPassIntoAFailure) {
  CaseDescriptor descriptor = expecting(kNone);
  descriptor.test_type = TestType::unit;  // warn 50 ms, critical 100 ms
  TimeLimits enforced;
  enforced.enforce = true;
  TimeLimits reported;
  struct Row {
    const char* label;
    CaseVerdict verdict;
    std::optional<std::chrono::nanoseconds> duration;
    std::optional<TimeLimits> limits;
    std::string expected;
  };
  const Row rows[] = {
      {"critical, enforced", Passed{}, 100ms, enforced, "time limit"},
      {"just under critical", Passed{}, 99ms, enforced, "passed"},
      {"critical, not enforced", Passed{}, 150ms, reported, "passed"},
      {"no limits", Passed{}, 150ms, std::nullopt, "passed"},
      {"not timed", Passed{}, std::nullopt, enforced, "passed"},
      {"already failed stays failed", Failed{}, 150ms, enforced, "failed"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(describe(apply_time_limit(row.verdict, descriptor, row.duration, row.limits)),
              row.expected)
        << row.label;
  }
}

}  // namespace
}  // namespace runner
