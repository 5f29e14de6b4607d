/*
 * Tests the command text first, through tables of inputs and expected strings, then the formatter,
 * by feeding it run events by hand and comparing what it wrote. `take` hands over what was written
 * since the last call, so each comparison covers only the events between two calls.
 */
#include "runner/report/github_annotations.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "runner/report/report_test_output.hpp"

namespace runner {
namespace {

TEST(GithubCommands, EscapeTheMessageAndMorePropertiesByGithubsRules) {
  struct Row {
    std::string_view text;
    std::string_view message;
    std::string_view property;
  };
  // The third row shows that text which looks like an escape stays text; the fifth is where
  // message and property differ; the last turns one invalid byte into the three UTF-8 bytes of
  // U+FFFD.
  const Row rows[] = {
      {"plain", "plain", "plain"},
      {"100% sure", "100%25 sure", "100%25 sure"},
      {"%0A is not a line feed", "%250A is not a line feed", "%250A is not a line feed"},
      {"one\ntwo\r\nthree", "one%0Atwo%0D%0Athree", "one%0Atwo%0D%0Athree"},
      {"a::b, c", "a::b, c", "a%3A%3Ab%2C c"},
      {"bad \xff byte", "bad \xEF\xBF\xBD byte", "bad \xEF\xBF\xBD byte"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(github_message_escaped(row.text), row.message) << row.text;
    EXPECT_EQ(github_property_escaped(row.text), row.property) << row.text;
  }
}

#ifdef _WIN32
// Windows counts a path as absolute only with a drive, and `workspace_relative` returns relative
// paths unchanged.
constexpr std::string_view kRoot = "C:/";
#else
constexpr std::string_view kRoot = "/";
#endif

TEST(GithubCommands, AFileUnderTheWorkspaceIsNamedRelativeToIt) {
  const std::string root(kRoot);
  struct Row {
    std::string file;
    std::optional<std::string> workspace;
    std::string shown;
  };
  // The second row needs normalizing, with `..` in the file and a trailing slash on the workspace;
  // the third shares the workspace's leading characters but lies in a sibling directory, so it
  // stays as it is.
  const Row rows[] = {
      {root + "work/repo/src/a.cpp", root + "work/repo", "src/a.cpp"},
      {root + "work/repo/src/../src/a.cpp", root + "work/repo/", "src/a.cpp"},
      {root + "work/repository/a.cpp", root + "work/repo", root + "work/repository/a.cpp"},
      {root + "elsewhere/a.cpp", root + "work/repo", root + "elsewhere/a.cpp"},
      {"src/a.cpp", root + "work/repo", "src/a.cpp"},  // relative to the source root already
      {root + "work/repo/src/a.cpp", std::nullopt, root + "work/repo/src/a.cpp"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(workspace_relative(row.file, row.workspace), row.shown) << row.file;
  }
}

CaseDescriptor registered(std::string_view name) {
  CaseDescriptor descriptor;
  descriptor.name = name;
  descriptor.source_path = "src/cases.cpp";
  descriptor.start_line = 4;
  return descriptor;
}

TEST(GithubAnnotations, AnnotateTheFirstTenFailuresAndThenCountTheRest) {
  testing::StringOutput standard_error;
  GithubAnnotations annotations(standard_error, std::nullopt);
  // A bare comma would end the title property, so the output must show it as `%2C`.
  const CaseDescriptor failing = registered("case,one");
  const CaseDescriptor passing = registered("passing");
  RunTally tally;
  annotations.on_run_start(13, std::nullopt);
  annotations.on_case_result(testing::completed(passing, Passed{}), tally);
  CompletedCase failed = testing::completed(failing, Failed{});
  failed.failure = CaseFailure{std::make_shared<const std::string>("left: 1\nright: 2"),
                               SourceLocation{"src/checks.cpp", 17, 5}};
  for (int i = 0; i < 12; ++i) annotations.on_case_result(failed, tally);
  EXPECT_EQ(standard_error.take(), [] {
    std::string ten;
    for (int i = 0; i < 10; ++i) {
      ten += "::error file=src/checks.cpp,line=17,title=case%2Cone::left: 1%0Aright: 2\n";
    }
    return ten;
  }()) << "each as its result arrives";
  // Set by hand because the formatter does not count into the tally; what `on_run_finish` returns
  // comes from this value alone.
  tally.failed = 12;
  EXPECT_FALSE(annotations.on_run_finish(tally));
  EXPECT_EQ(standard_error.take(),
            "::warning::2 more failed cases are not annotated: GitHub shows only the first 10 "
            "errors of a step; the report on standard output names every failed case\n");
}

TEST(GithubAnnotations, ACaseStillRunningWhenTheRunIsInterruptedIsAnnotatedWhereItStands) {
  testing::StringOutput standard_error;
  GithubAnnotations annotations(standard_error, std::nullopt);
  const CaseDescriptor hung = registered("hung");
  annotations.on_run_start(1, std::nullopt);
  // A hung case has no result, so its place is the registration and its message a fixed text.
  const CaseDescriptor* still_running[] = {&hung};
  annotations.on_run_interrupted(RunTally{}, still_running);
  EXPECT_EQ(standard_error.take(),
            "::error file=src/cases.cpp,line=4,title=hung::still running when the run was "
            "interrupted\n");
}

}  // namespace
}  // namespace runner
