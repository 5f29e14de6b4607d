// The registry that tests/golden_live.cpp builds: the fifteen cases in byte
// order of name, each descriptor's span standing on its name in the source.

#include <gtest/gtest.h>

#include <sstream>

#include "runner/case.hpp"
#include "test_support/golden_case_names.hpp"
#include "tests/golden_live/build_config.hpp"
#include "tests/golden_live/fixture_files.hpp"

namespace golden_live {
namespace {

std::vector<std::string> source_lines() {
  std::error_code error;
  const std::string text = read_bytes(
      std::filesystem::path(build_config::kProjectRoot) / "tests/golden_live.cpp", error);
  EXPECT_FALSE(error) << error.message();
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST(Registry, HoldsTheFifteenCasesInByteOrderOfName) {
  const std::vector<std::string_view> expected(::test_support::kGoldenCaseNames.begin(),
                                               ::test_support::kGoldenCaseNames.end());
  std::vector<std::string_view> names;
  for (const runner::CaseDescriptor& descriptor : runner::registered_cases()) {
    names.push_back(descriptor.name);
  }
  // Comparing whole vectors makes a missing, extra, repeated or misplaced name fail, not just a
  // wrong count.
  EXPECT_EQ(names, expected);
}

TEST(Registry, EveryDescriptorIsAPlainIntegrationCaseWhoseSpanStandsOnItsName) {
  const std::vector<std::string> lines = source_lines();
  for (const runner::CaseDescriptor& descriptor : runner::registered_cases()) {
    SCOPED_TRACE(std::string(descriptor.name));
    EXPECT_EQ(descriptor.source_path, "tests/golden_live.cpp");
    EXPECT_EQ(descriptor.end_line, descriptor.start_line);
    // The end column is exclusive: a 5-byte name that starts at column 13 ends at column 18.
    EXPECT_EQ(descriptor.end_col - descriptor.start_col, descriptor.name.size());
    // These bounds are fatal, unlike the checks around them, because the indexing below relies on
    // them: lines and columns count from 1, so a 0 or a line past the end would reach outside the
    // vector or the string.
    ASSERT_GE(descriptor.start_line, 1u);
    ASSERT_LE(descriptor.start_line, lines.size());
    ASSERT_GE(descriptor.start_col, 1u);
    const std::string& line = lines[descriptor.start_line - 1];
    EXPECT_EQ(line.substr(descriptor.start_col - 1, descriptor.name.size()), descriptor.name)
        << line;
    // The name is whole: the registration opens right before it and closes after.
    EXPECT_TRUE(line.substr(0, descriptor.start_col - 1).ends_with("RUNNER_CASE(")) << line;
    // Being exclusive and 1-based, the end column names the byte just after the name: 18 becomes
    // index 17, where the closing parenthesis must stand.
    EXPECT_EQ(line.substr(descriptor.end_col - 1, 1), ")") << line;

    EXPECT_NE(descriptor.run, nullptr);
    EXPECT_FALSE(descriptor.is_benchmark());
    EXPECT_FALSE(descriptor.ignore);
    EXPECT_EQ(descriptor.ignore_message, nullptr);
    EXPECT_EQ(descriptor.expected_failure.kind, runner::ExpectedFailureKind::none);
    EXPECT_FALSE(descriptor.compile_fail);
    EXPECT_FALSE(descriptor.no_run);
    EXPECT_EQ(descriptor.test_type, runner::TestType::integration);
  }
}

}  // namespace
}  // namespace golden_live
