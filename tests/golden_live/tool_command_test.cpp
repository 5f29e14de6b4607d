/*
 * Checks which path tool_path picks for a given LARK_BINARY, and what a ToolCommand holds after
 * its builder calls. Tests that depend on the setting put scoped process settings in place first,
 * since tool_path looks the setting up at every call. The commands are only inspected, not run, so
 * the paths in them need not exist.
 */
#include "tests/golden_live/tool_command.hpp"

#include <gtest/gtest.h>

#include "runner/settings.hpp"
#include "tests/golden_live/suite_location.hpp"
#include "text/path_text.hpp"

namespace golden_live {
namespace {

TEST(ToolPath, TakesLarkBinaryWhenItIsUtf8EvenEmptyElseTheBuiltInDefault) {
  const std::string fallback = text::path_text(built_in_tool());
  const struct {
    std::optional<std::string> lark_binary;
    std::string expected;
  } table[] = {
      {std::nullopt, fallback},
      {"/opt/lark/bin/lark", "/opt/lark/bin/lark"},
      {" spaced path ", " spaced path "},  // used unchanged, no trimming
      {"", ""},                            // empty still wins over the default
      {"/opt/l\xC3\xA4rk", "/opt/l\xC3\xA4rk"},
      {"/opt/l\xFFrk", fallback},  // not UTF-8: the default
  };
  for (const auto& row : table) {
    // Lives for one pass of the loop, so a row's setting is gone before the next row puts its own
    // in place.
    const runner::ScopedProcessSettings lark_binary(
        runner::one_setting("LARK_BINARY", row.lark_binary));
    EXPECT_EQ(tool_path(), row.expected) << row.lark_binary.value_or("<unset>");
  }
}

TEST(ToolPath, TheDefaultIsAnAbsolutePathToTheToolNamedLark) {
  const std::filesystem::path fallback = built_in_tool();
  EXPECT_TRUE(fallback.is_absolute()) << fallback;
  EXPECT_EQ(fallback.stem(), "lark");
  EXPECT_EQ(fallback.filename(), text::path_from_text("lark" + fallback.extension().string()));
  // Both forms are accepted so that the same test holds on Windows, where programs end in .exe,
  // and elsewhere.
  EXPECT_TRUE(fallback.extension().empty() || fallback.extension() == ".exe") << fallback;
}

// QZT_HOME is the home joined with ".qzt" by the platform's separator.
constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

TEST(LiveCommand, RunsTheToolWithLiveAndTheSandboxEnvironment) {
  const runner::ScopedProcessSettings lark_binary(
      runner::fixed_settings({{"LARK_BINARY", "/x/lark"}}));
  const ToolCommand command = live_command("/tmp/.tmpAbC123");
  EXPECT_EQ(command.program(), "/x/lark");
  EXPECT_EQ(command.args(), std::vector<std::string>{"live"});
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"HOME", "/tmp/.tmpAbC123"},
      {"USERPROFILE", "/tmp/.tmpAbC123"},
      {"QZT_HOME", "/tmp/.tmpAbC123" + std::string(1, kSeparator) + ".qzt"},
  };
  // Compared as an ordered list, so the order in which live_command sets the variables counts too.
  EXPECT_EQ(command.env_additions(), expected);
  EXPECT_FALSE(command.working_dir());
}

TEST(ToolCommand, ArgumentsKeepTheirOrderAndALaterSettingReplacesAnEarlierOne) {
  ToolCommand command("prog");
  command.arg("fork").arg("../etc/passwd").arg("").env("A", "1").env("B", "2").env("A", "3");
  EXPECT_EQ(command.args(), (std::vector<std::string>{"fork", "../etc/passwd", ""}));
  // The second A takes over the first one's place, so the list is A then B, not B then A.
  const std::vector<std::pair<std::string, std::string>> expected = {{"A", "3"}, {"B", "2"}};
  EXPECT_EQ(command.env_additions(), expected);
}

}  // namespace
}  // namespace golden_live
