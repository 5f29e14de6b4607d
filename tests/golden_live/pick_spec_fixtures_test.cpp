/*
 * Checks the fixture texts against literals and the writers against a temporary home. The
 * timestamp and registry tests work on fixed times, so they do not depend on the clock. The writer
 * tests read the files back and compare them with the text functions, whose exact bytes the
 * earlier tests have pinned down. The last test makes a writer fail and checks which line the
 * failure names.
 */
#include "tests/golden_live/pick_spec_fixtures.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/golden_live/process_id.hpp"
#include "tests/golden_live/testing_support.hpp"

namespace golden_live {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Adding nanoseconds to a day gives a nanosecond time point, which does not convert implicitly
// where the system clock ticks more coarsely, hence the cast.
UtcTime at(sys_days day, nanoseconds time_of_day) {
  return time_point_cast<system_clock::duration>(day + time_of_day);
}

TEST(UtcTimestamp, FormatsUtcAndDropsTheFraction) {
  const struct {
    UtcTime time;
    std::string_view text;
  } cases[] = {
      {UtcTime{}, "1970-01-01T00:00:00Z"},
      {at(2026y / 5 / 10, 14h), "2026-05-10T14:00:00Z"},
      {at(2026y / 5 / 10, 14h + 999ms), "2026-05-10T14:00:00Z"},
      {at(2026y / 5 / 10, 14h + 59min + 59s + 999'999us), "2026-05-10T14:59:59Z"},
      {at(2024y / 2 / 29, 23h + 59min + 59s), "2024-02-29T23:59:59Z"},
      {at(2099y / 12 / 31, 9h + 5min + 7s), "2099-12-31T09:05:07Z"},
      // Before 1970 a fraction still counts towards the earlier second.
      {UtcTime{} - 500ms, "1969-12-31T23:59:59Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utc_timestamp(c.time), c.text);
  }
}

TEST(RecentActivity, DerivesExactDurationsFromOneReading) {
  const RecentActivity activity = recent_activity(at(2026y / 3 / 1, 1h + 30min + 15s + 700ms));
  // Three hours back crosses midnight and the month's end; the fraction is dropped.
  EXPECT_EQ(utc_timestamp(activity.three_hours_ago), "2026-02-28T22:30:15Z");
  // 24 hours before 01:30:15 on 1 March 2026 is 28 February, as that year has no leap day; five
  // days back is 24 February.
  EXPECT_EQ(utc_timestamp(activity.one_day_ago), "2026-02-28T01:30:15Z");
  EXPECT_EQ(utc_timestamp(activity.five_days_ago), "2026-02-24T01:30:15Z");
}

TEST(RegistryText, OneAgentIsTheFixed93Bytes) {
  const std::string text = one_agent_registry_text();
  // The time is spelled out instead of taken from kFixedActivityTime, so a change to that constant
  // shows up here.
  EXPECT_EQ(text, R"({"version":2,"ids":[{"id":"doyle","last_active":"2026-05-10T14:00:00Z"}],)"
                  R"("last_used":"doyle"})");
  EXPECT_EQ(text.size(), 93u);
}

TEST(RegistryText, ThreeAgentsListedAlphabeticallyWithTheirOwnTimes) {
  // Three different times, so that a value filled into the wrong agent's place changes the text.
  const RecentActivity activity{.three_hours_ago = at(2026y / 1 / 2, 3h),
                                .one_day_ago = at(2026y / 1 / 1, 6h),
                                .five_days_ago = at(2025y / 12 / 28, 6h)};
  EXPECT_EQ(three_agent_registry_text(activity),
            R"({"version":2,"ids":[{"id":"deployah","last_active":"2025-12-28T06:00:00Z"},)"
            R"({"id":"doyle","last_active":"2026-01-02T03:00:00Z"},)"
            R"({"id":"todlando","last_active":"2026-01-01T06:00:00Z"}],"last_used":"doyle"})");
}

TEST(LiveInstanceRecord, FillsTheTemplateWithThePid) {
  EXPECT_EQ(live_instance_record_text(4242),
            R"({"lark_id":"doyle","started":"2026-05-10T14:00:00Z","mode":"test","pid":4242,)"
            R"("session_id":"sess-1","state":"live","parent_pid":null,"parent_id":null,)"
            R"("agent_id":null,"cwd":null})");
}

// A temporary home for the writers, removed afterwards.
class FixtureWriters : public ::testing::Test {
 protected:
  // Binary mode keeps line ends as they are on disk. A file that cannot be opened reads as an
  // empty string.
  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Must stay declared before home_, which is initialised from it.
  const test_support::ScopedTempDir temp_;
  const std::filesystem::path& home_ = temp_.path();
};

TEST_F(FixtureWriters, RegistryGoesIntoTheProjectNotTheHome) {
  write_one_agent_registry(home_);
  EXPECT_EQ(read(home_ / "repo/.claude/LIVE_AGENT_IDS.json"), one_agent_registry_text());
  // The project is a subdirectory of the home, so a registry written one level too high would be
  // found here.
  EXPECT_FALSE(std::filesystem::exists(home_ / ".claude"));

  const RecentActivity activity = recent_activity(at(2026y / 6 / 1, 12h));
  write_three_agent_registry(home_, activity);  // over an existing registry
  EXPECT_EQ(read(home_ / "repo/.claude/LIVE_AGENT_IDS.json"), three_agent_registry_text(activity));
}

TEST_F(FixtureWriters, EmptyProjectHasNoRegistry) {
  write_empty_project(home_);
  EXPECT_TRUE(std::filesystem::is_directory(project_dir(home_)));
  EXPECT_TRUE(std::filesystem::is_empty(project_dir(home_)));
}

TEST_F(FixtureWriters, LiveDoyleNamesThisProcessAndIsReady) {
  write_live_doyle(home_);
  const std::filesystem::path instance = home_ / ".qzt/larkery/doyle";
  EXPECT_TRUE(std::filesystem::is_regular_file(instance / "ready"));
  EXPECT_EQ(std::filesystem::file_size(instance / "ready"), 0u);
  EXPECT_EQ(read(instance / "info.json"), live_instance_record_text(current_process_id()));
}

TEST_F(FixtureWriters, UnwritableProjectEndsTheCaseAtTheCallersLine) {
  // The stream is a temporary, so the file is closed and in place before the writer runs. As a
  // regular file named repo, it keeps the project directory from being created.
  std::ofstream(home_ / "repo") << "a file where the project directory should be";
  // The writer's default argument records the line of its call, so the call has to stay exactly
  // two lines below this one. Inserting or removing a line between them breaks the test.
  const unsigned line = __LINE__ + 2;
  try {
    write_one_agent_registry(home_);
    ADD_FAILURE() << "the registry was written under a file";
  } catch (const runner::CheckFailure& failure) {
    EXPECT_EQ(failure.where().line, line);
    EXPECT_STREQ(failure.where().file, "tests/golden_live/pick_spec_fixtures_test.cpp");
    EXPECT_NE(failure.message().find("NotADirectory"), std::string::npos) << failure.message();
  }
}

}  // namespace
}  // namespace golden_live
