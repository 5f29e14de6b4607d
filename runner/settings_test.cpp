/*
 * Checks how settings are classified and replaced, mostly against sources built from a fixed map
 * so the outcome does not hang on the machine. Two tests reach further: one compares the process
 * source with the C environment, the other scans the source tree for direct environment reads. The
 * replacement test needs the probe variable to be unset in the process.
 */
#include "runner/settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

// POSIX leaves the declaration of `environ` to the program, so the test makes its own.
extern char** environ;

namespace runner {
namespace {

constexpr SettingSpec kProbe{"RUNNER_SETTINGS_PROBE", "a setting of these tests", "-"};

TEST(Settings, TellsAbsentNotUnicodeAndUsableApart) {
  EXPECT_EQ(fixed_settings({}).read(kProbe).state, EnvSetting::State::absent);
  EXPECT_EQ(fixed_settings({{"RUNNER_SETTINGS_PROBE", ""}}).read(kProbe).state,
            EnvSetting::State::present);
  const EnvSetting usable = fixed_settings({{"RUNNER_SETTINGS_PROBE", "caf\xc3\xa9"}}).read(kProbe);
  EXPECT_TRUE(usable.is_present());
  EXPECT_EQ(usable.value, "caf\xc3\xa9");
  // 0xE9 opens a three-byte UTF-8 sequence and nothing follows it here, so the value is invalid;
  // 0xC3 0xA9 above is a complete two-byte one.
  const EnvSetting latin1 = fixed_settings({{"RUNNER_SETTINGS_PROBE", "caf\xe9"}}).read(kProbe);
  EXPECT_EQ(latin1.state, EnvSetting::State::not_unicode);
  EXPECT_FALSE(latin1.is_present());
  EXPECT_EQ(latin1.value, "caf\xe9");
}

TEST(Settings, TextTreatsValuesThatAreNotUtf8AsAbsentWhileBytesKeepThem) {
  struct Row {
    std::optional<std::string> value;  // nothing: unset
    std::optional<std::string> text;
  };
  const Row rows[] = {
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"", ""},
      {"caf\xe9", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    const Settings settings = one_setting(kProbe.name, row.value);
    EXPECT_EQ(settings.text(kProbe), row.text) << row.value.value_or("<unset>");
    EXPECT_EQ(settings.bytes(kProbe), row.value) << row.value.value_or("<unset>");
  }
}

TEST(Settings, TheProcessEnvironmentAnswersWhatTheEnvironmentHolds) {
  const SettingSource source = process_environment();
  std::size_t compared = 0;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    const std::size_t equals = variable.find('=');
    // An entry with no '=' or with nothing before it has no name to ask for.
    if (equals == 0 || equals == std::string_view::npos) continue;
    const std::string_view name = variable.substr(0, equals);
    // The first definition of a name is the one that counts.
    if (std::string(::getenv(std::string(name).c_str())) != variable.substr(equals + 1)) continue;
    EXPECT_EQ(source(name), std::string(variable.substr(equals + 1))) << name;
    ++compared;
  }
  // Without this, a loop that skipped every entry would pass having compared nothing.
  EXPECT_GT(compared, 0u) << "the test process has an environment";
  EXPECT_EQ(source("RUNNER_SETTINGS_PROBE_NEVER_SET"), std::nullopt);
}

TEST(Settings, AScopedReplacementStandsInForTheEnvironmentUntilItEnds) {
  const std::optional<std::string> real = process_environment()(kProbe.name);
  ASSERT_EQ(real, std::nullopt) << "the test expects " << kProbe.name << " unset";
  {
    const ScopedProcessSettings outer(fixed_settings({{"RUNNER_SETTINGS_PROBE", "outer"}}));
    EXPECT_EQ(process_settings().text(kProbe), "outer");
    {
      // An empty replacement hides the outer one entirely: lookups do not fall through to it or to
      // the environment.
      const ScopedProcessSettings inner(fixed_settings({}));
      EXPECT_EQ(process_settings().text(kProbe), std::nullopt);
    }
    // The inner destructor put back the pointer it had saved, which is the outer settings and not
    // null.
    EXPECT_EQ(process_settings().text(kProbe), "outer");
  }
  EXPECT_EQ(process_settings().text(kProbe), std::nullopt);
}

// Settings are read through the seam above alone, so that a test can replace
// them: no other runner source reads the process environment itself.
TEST(Settings, NoRunnerSourceButTheSeamReadsTheEnvironment) {
  // The word boundaries keep longer identifiers out: `environment_variable` does not match
  // `environ`. The search covers the whole text, so a mention in a comment or a string counts as
  // well.
  const std::regex direct_read(
      R"(\b(secure_getenv|getenv|_wgetenv|environ|GetEnvironmentVariable[AW]?)\b)");
  std::size_t scanned = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(RUNNER_SOURCE_DIR)) {
    const std::filesystem::path& path = entry.path();
    const std::string name = path.filename().string();
    const bool source = path.extension() == ".cpp" || path.extension() == ".hpp";
    // Tests and their fixtures may look at the environment they give children.
    const bool test_code = name.ends_with("_test.cpp") || name.ends_with("fixture.cpp") ||
                           path.parent_path().filename() == "approval";
    // The platform's look at the environment, behind settings.cpp.
    const bool seam = name.starts_with("environment_");
    if (!entry.is_regular_file() || !source || test_code || seam) continue;
    std::ifstream stream(path);
    const std::string text{std::istreambuf_iterator<char>(stream),
                           std::istreambuf_iterator<char>()};
    EXPECT_FALSE(std::regex_search(text, direct_read)) << path;
    ++scanned;
  }
  // A wrong or nearly empty directory would otherwise pass, with no file to object to.
  EXPECT_GT(scanned, 10u) << "found the runner's sources under " << RUNNER_SOURCE_DIR;
}

}  // namespace
}  // namespace runner
