/*
 * Pins the wording of the failure report by comparing whole strings, so a changed space or newline
 * fails a test. Thread name, number, place and message are passed in, which keeps the expected
 * text fixed; only the backtrace's frames vary, so just its start is compared. Further tests cover
 * the current thread's name and the setting that asks for a backtrace.
 */
#include "runner/exec/failure_text.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace runner {
namespace {

TEST(FailureReport, TextNamesThreadPlaceAndMessageThenTheNoteOrABacktrace) {
  const SourceLocation where{"tests/golden_live.cpp", 42, 7};
  const std::string head =
      "\nthread 'golden_list_empty' (4711) panicked at tests/golden_live.cpp:42:7:\n"
      "assertion `left == right` failed\n  left: 1\n right: 0\n";
  EXPECT_EQ(
      failure_report_text("golden_list_empty", 4711, where,
                          "assertion `left == right` failed\n  left: 1\n right: 0", false, true),
      head +
          "note: run with `RUNNER_BACKTRACE=1` environment variable to display a "
          "backtrace\n");
  EXPECT_EQ(
      failure_report_text("golden_list_empty", 4711, where,
                          "assertion `left == right` failed\n  left: 1\n right: 0", false, false),
      head);
  // With both flags true the backtrace takes the place of the note.
  const std::string traced =
      failure_report_text("golden_list_empty", 4711, where,
                          "assertion `left == right` failed\n  left: 1\n right: 0", true, true);
  // Searching backwards from position 0 can match only there, which makes this a prefix check.
  EXPECT_EQ(traced.rfind(head + "stack backtrace:\n  0: ", 0), 0u) << traced;
  EXPECT_EQ(traced.find("note: run with"), std::string::npos);
}

TEST(FailureReport, AFailureWithoutAPlaceSaysSo) {
  EXPECT_EQ(failure_report_text("x", 1, std::nullopt, "what", false, false),
            "\nthread 'x' (1) panicked:\nwhat\n");
}

TEST(FailureReport, ThreadNames) {
  EXPECT_EQ(current_thread_name(), "main");  // gtest runs tests on the main thread
  std::string other;
  // The join completes the write to `other` before it is read.
  std::thread([&] { other = current_thread_name(); }).join();
  EXPECT_EQ(other, "<unnamed>");
  {
    const CaseNameScope scope("golden_unknown_cmd");
    EXPECT_EQ(current_thread_name(), "golden_unknown_cmd");
  }
  EXPECT_EQ(current_thread_name(), "main");
}

TEST(FailureReport, BacktraceIsAskedForByAnyValueButZero) {
  struct Row {
    const char* value;
    bool expected;
  };
  for (const Row& row : {Row{nullptr, false}, Row{"0", false}, Row{"1", true}, Row{"full", true},
                         Row{"", true}, Row{"\xff", false}}) {
    // A null row stands for an unset variable; a std::string must not be built from null.
    const Settings settings = one_setting(
        "RUNNER_BACKTRACE", row.value ? std::optional<std::string>(row.value) : std::nullopt);
    EXPECT_EQ(backtrace_requested(settings), row.expected) << (row.value ? row.value : "unset");
  }
}

}  // namespace
}  // namespace runner
