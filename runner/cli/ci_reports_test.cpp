/*
 * Runs `read_ci_reports` over a table of environments and compares the result with the expected
 * reports or the expected error line. The alternative held by a row's `read` decides which of the
 * two outcomes is checked.
 */
#include "runner/cli/ci_reports.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>

namespace runner {
namespace {

using Environment = std::map<std::string, std::string, std::less<>>;

// A string literal in a row selects the `std::string` alternative, since `CiReports` cannot be
// built from one. That is how a row states that it expects an error.
struct Row {
  Environment environment;
  std::variant<CiReports, std::string> read;  // what is read, or the error line
};

TEST(ReadCiReports, TakesOnlyTheValuesEachSettingNames) {
  // The byte 0xff never occurs in valid UTF-8, so it stands for an unreadable value. The same byte
  // is tried for both GitHub paths because they differ: the workspace is dropped, the summary file
  // is an error.
  const Row rows[] = {
      {{}, CiReports{}},
      {{{"RUNNER_JUNIT_DETAIL", "1"}}, CiReports{.junit_detail = true}},
      {{{"RUNNER_JUNIT_DETAIL", "0"}}, CiReports{}},
      {{{"RUNNER_JUNIT_DETAIL", ""}}, CiReports{}},
      {{{"RUNNER_JUNIT_DETAIL", "yes"}}, "error: RUNNER_JUNIT_DETAIL is `yes`, should be 1 or 0."},
      {{{"RUNNER_JUNIT_DETAIL", " 1"}}, "error: RUNNER_JUNIT_DETAIL is ` 1`, should be 1 or 0."},
      {{{"RUNNER_JUNIT_DETAIL", "\xff"}}, "error: RUNNER_JUNIT_DETAIL is not valid UTF-8"},
      {{{"RUNNER_ANNOTATE", "github"}}, CiReports{.github_annotations = true}},
      {{{"RUNNER_ANNOTATE", ""}}, CiReports{}},
      {{{"RUNNER_ANNOTATE", "GitHub"}}, "error: RUNNER_ANNOTATE is `GitHub`, should be github."},
      {{{"RUNNER_ANNOTATE", "1"}}, "error: RUNNER_ANNOTATE is `1`, should be github."},
      {{{"RUNNER_ANNOTATE", "\xff"}}, "error: RUNNER_ANNOTATE is not valid UTF-8"},
      // GitHub's own settings count only with its annotations.
      {{{"RUNNER_ANNOTATE", "github"},
        {"GITHUB_WORKSPACE", "/home/runner/work/repo"},
        {"GITHUB_STEP_SUMMARY", "/home/runner/summary.md"}},
       CiReports{.github_annotations = true,
                 .github_workspace = "/home/runner/work/repo",
                 .step_summary_file = "/home/runner/summary.md"}},
      {{{"GITHUB_WORKSPACE", "/w"}, {"GITHUB_STEP_SUMMARY", "/s.md"}}, CiReports{}},
      {{{"RUNNER_ANNOTATE", "github"}, {"GITHUB_WORKSPACE", ""}, {"GITHUB_STEP_SUMMARY", ""}},
       CiReports{.github_annotations = true}},
      {{{"RUNNER_ANNOTATE", "github"}, {"GITHUB_WORKSPACE", "\xff"}},
       CiReports{.github_annotations = true}},
      {{{"RUNNER_ANNOTATE", "github"}, {"GITHUB_STEP_SUMMARY", "\xff.md"}},
       "error: GITHUB_STEP_SUMMARY is not valid UTF-8"},
  };
  for (const Row& row : rows) {
    const auto read = read_ci_reports(fixed_settings(row.environment));
    if (const auto* expected = std::get_if<CiReports>(&row.read)) {
      // The assertion must come before `std::get`, which throws on the wrong alternative. The
      // streamed message is evaluated only on failure, when `read` does hold the `SettingError`. A
      // failed assertion also ends the test, so later rows are not tried.
      ASSERT_TRUE(std::holds_alternative<CiReports>(read)) << std::get<SettingError>(read).message;
      EXPECT_EQ(std::get<CiReports>(read), *expected);
    } else {
      // Shows the expected error line, which identifies the row that was wrongly accepted.
      ASSERT_TRUE(std::holds_alternative<SettingError>(read)) << std::get<std::string>(row.read);
      EXPECT_EQ(std::get<SettingError>(read).message, std::get<std::string>(row.read));
    }
  }
}

}  // namespace
}  // namespace runner
