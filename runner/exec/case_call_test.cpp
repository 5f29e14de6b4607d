/*
 * Checks how the ending of a case becomes a verdict, first by handing built endings to `judge` and
 * `apply_time_limit`, then by running real bodies through `call_case`. Most tests walk a table of
 * rows and print the row's label or reason on a mismatch. The descriptors come from two helpers
 * that share one fixed name and place, and `describe` flattens a verdict into a string that a row
 * can hold. The failing body stores its check's place in a global, which a test reads after the
 * call.
 */
#include "runner/exec/case_call.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <stdexcept>
#include <thread>

#include "runner/exec/capture.hpp"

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
  // The note keeps its text because its exact wording is under test. Verdicts not named here,
  // `Ignored` among them, come out as "other".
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
  // The expected text is looked for as a substring: "a needle in hay" satisfies "needle", while a
  // message without it gives a note that quotes the message with its inner quotes escaped. A
  // failure without text is enough for a case that expects any failure, but not for one that
  // expects a text, as there is nothing to search.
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
  // `enforce` stays at its default, and the 150 ms row passes only if that default is off.
  TimeLimits reported;
  struct Row {
    const char* label;
    CaseVerdict verdict;
    std::optional<std::chrono::nanoseconds> duration;
    std::optional<TimeLimits> limits;
    std::string expected;
  };
  // The critical bound is inclusive: exactly 100 ms fails and 99 ms still passes. A case that had
  // already failed keeps its own verdict, so a slow failure is not reported as a time limit.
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

// Bodies that end every way a failure can; the failing check's place.
SourceLocation g_check_place;
void failing_check() {
  // The place is stored first and then passed explicitly, so the check reports exactly the value
  // the test compares with.
  g_check_place = SourceLocation::current();
  check(false, "first line\nsecond line", g_check_place);
}
void throwing_text() {
  throw std::runtime_error("thrown text");
}
void throwing_int() {
  // An int is no `std::exception` and has no text to read, so the report can only name its type.
  throw 7;
}
void returning() {}
// A sleep lasts at least this long but may overrun, so the tests compare it as a lower bound only.
constexpr auto kNap = 20ms;
void napping() {
  std::this_thread::sleep_for(kNap);
}

CaseDescriptor calling(CaseEntry run, ExpectedFailure expected = kNone) {
  CaseDescriptor descriptor = expecting(expected);
  descriptor.run = run;
  return descriptor;
}

// A failed result carries the failed check's place, and its message only
// when asked; a result that did not fail carries no failure.
TEST(CallCase, AFailedResultCarriesItsPlaceAndItsMessageWhenAsked) {
  struct Row {
    const char* label;
    CaseDescriptor descriptor;
    bool failed;
    bool placed;          // at the failed check
    std::string message;  // when kept
  };
  const Row rows[] = {
      {"failed check", calling(&detail::run_body<&failing_check>), true, true,
       "first line\nsecond line"},
      {"exception with text", calling(&detail::run_body<&throwing_text>), true, false,
       "thrown text"},
      {"exception without text", calling(&detail::run_body<&throwing_int>), true, false,
       "an exception of type int carrying no text"},
      {"expected failure", calling(&detail::run_body<&failing_check>, kAny), false, false, ""},
      {"passes", calling(&detail::run_body<&returning>), false, false, ""},
  };
  const CaptureInstallation capture;  // the failure reports stay out of the test's output
  // Each row runs twice: the failure and its place must be there both times, the message only in
  // the second round.
  for (const bool keep : {false, true}) {
    for (const Row& row : rows) {
      const CompletedCase completed = call_case(row.descriptor, 0, {.keep_failure_message = keep});
      // Stops the test on a mismatch, because the code below dereferences the optional.
      ASSERT_EQ(completed.failure.has_value(), row.failed) << row.label;
      EXPECT_EQ(completed.duration, std::nullopt) << "shown only when time limits are set";
      if (!row.failed) continue;
      const CaseFailure& failure = *completed.failure;
      ASSERT_EQ(failure.where.has_value(), row.placed) << row.label;
      if (row.placed) {
        // The body ran during the `call_case` above, on this same thread, so the global already
        // holds this row's place.
        EXPECT_EQ(failure.where->line, g_check_place.line);
        EXPECT_STREQ(failure.where->file, g_check_place.file);
      }
      // A message that was not kept is null and is read as empty text here.
      EXPECT_EQ(failure.message ? *failure.message : "", keep ? row.message : "") << row.label;
    }
  }
}

// Bodies that skip themselves, after printing, from inside a throw check or
// past a catch of every standard exception.
void printing_then_skipping() {
  std::cout << "looking for the tool\n";
  skip("the tool is not installed");
}
void skipping_inside_throw_check() {
  // The skip has to pass through a check that accepts any standard exception; if it were taken as
  // the expected throw, the case would pass instead of being ignored.
  check_throws<std::exception>([] { skip("inside a throw check"); });
}
void skipping_inside_nothrow_check() {
  check_nothrow([] { skip("inside a no-throw check"); });
}
void skipping_past_a_catch() {
  try {
    skip("past a catch");
  } catch (const std::exception&) {
    // Reached only if a skip could be caught as a standard exception; the case would then fail and
    // the row's reason would be missing.
    check(false, "a skip is not a standard exception");
  }
}

// A case that skips itself is ignored with its reason, whatever it expected,
// and what it printed before is dropped; its time is still measured.
TEST(CallCase, ACaseThatSkipsItselfIsIgnoredWithItsReasonAndNoOutput) {
  struct Row {
    CaseEntry run;
    ExpectedFailure expected;
    std::string reason;
  };
  // The first three rows run one body under each kind of expectation: a skip must not count as the
  // missing failure, nor its reason be searched for "needle".
  const Row rows[] = {
      {&detail::run_body<&printing_then_skipping>, kNone, "the tool is not installed"},
      {&detail::run_body<&printing_then_skipping>, kAny, "the tool is not installed"},
      {&detail::run_body<&printing_then_skipping>, kContaining, "the tool is not installed"},
      {&detail::run_body<&skipping_inside_throw_check>, kNone, "inside a throw check"},
      {&detail::run_body<&skipping_inside_nothrow_check>, kNone, "inside a no-throw check"},
      {&detail::run_body<&skipping_past_a_catch>, kNone, "past a catch"},
  };
  const CaptureInstallation capture;
  for (const Row& row : rows) {
    // Limits are given, at their defaults, so that the result shows a duration for the last
    // expectation.
    const CompletedCase completed =
        call_case(calling(row.run, row.expected), 0,
                  {.time_limits = TimeLimits{}, .keep_failure_message = true});
    const auto* ignored = std::get_if<Ignored>(&completed.verdict);
    ASSERT_NE(ignored, nullptr) << row.reason << ": " << describe(completed.verdict);
    EXPECT_EQ(ignored->skipped_at_run_time, row.reason);
    EXPECT_EQ(completed.output, "") << row.reason;
    EXPECT_EQ(completed.failure.has_value(), false) << row.reason;
    EXPECT_TRUE(completed.duration.has_value()) << row.reason;
  }
}

TEST(CallCase, MeasuresTheElapsedTimeAlwaysAndShowsItAsTheDurationUnderTimeLimits) {
  const CaseDescriptor descriptor = calling(&detail::run_body<&napping>);
  const CompletedCase untimed = call_case(descriptor, 0, {});
  EXPECT_GE(untimed.elapsed, kNap);
  EXPECT_EQ(untimed.duration, std::nullopt);
  const CompletedCase timed = call_case(descriptor, 0, {.time_limits = TimeLimits{}});
  EXPECT_GE(timed.elapsed, kNap);
  // Both come from one measurement, so they are compared for equality without a tolerance.
  EXPECT_EQ(timed.duration, timed.elapsed);
}

}  // namespace
}  // namespace runner
