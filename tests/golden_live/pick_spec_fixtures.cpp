/*
 * Builds the JSON texts and timestamps of the fixtures and writes them below a sandbox home. The
 * text functions put values into fixed templates through fill, and the writers create the
 * directories first and then store those texts. The registries go under the project directory,
 * while the live-instance record goes directly under the home.
 */
#include "tests/golden_live/pick_spec_fixtures.hpp"

#include <cstdio>  // std::snprintf

#include "tests/golden_live/fixture_files.hpp"
#include "tests/golden_live/process_id.hpp"

namespace golden_live {
namespace {

using namespace std::chrono_literals;

// Both parts must stay relative: joining an absolute path with the / operator would discard the
// home in front of it.
constexpr std::string_view kRegistryPart = ".claude/LIVE_AGENT_IDS.json";
constexpr std::string_view kLarkeryPart = ".qzt/larkery/doyle";

// Fills each "{}" of `pattern` with the next of `values`, in order.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  auto next = values.begin();
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    // Only the adjacent pair "{}" is a placeholder, so the braces of the JSON itself are copied.
    // Once the values run out, a further "{}" is copied too.
    if (pattern.compare(at, 2, "{}") == 0 && next != values.end()) {
      out += *next++;
      // Skips the closing brace; the loop's own step skips the opening one. For "a{}b" with "X"
      // the result is "aXb", and an inserted value is not searched for placeholders.
      ++at;
    } else {
      out += pattern[at];
    }
  }
  return out;
}

}  // namespace

std::string utc_timestamp(UtcTime time) {
  // floor, not a cast: a cast would round times before 1970 towards zero.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
  // Flooring to the day keeps the remainder between 0 and 24 hours even before 1970. Half a second
  // before the epoch becomes second -1, thus day -1 and a remainder of 86399 seconds, or 23:59:59.
  const auto day = std::chrono::floor<std::chrono::days>(seconds);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss clock{seconds - day};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

RecentActivity recent_activity(UtcTime now) {
  RecentActivity activity;
  activity.three_hours_ago = now - 3h;
  activity.one_day_ago = now - 24h;
  activity.five_days_ago = now - 5 * 24h;
  return activity;
}

std::string one_agent_registry_text() {
  return fill(R"({"version":2,"ids":[{"id":"doyle","last_active":"{}"}],"last_used":"doyle"})",
              {kFixedActivityTime});
}

std::string three_agent_registry_text(const RecentActivity& activity) {
  // The values follow the order of the ids in the text, not recency: deployah, doyle, todlando.
  // The temporary strings live until fill has returned its own copy.
  return fill(
      R"({"version":2,"ids":[{"id":"deployah","last_active":"{}"},{"id":"doyle","last_active":"{}"},)"
      R"({"id":"todlando","last_active":"{}"}],"last_used":"doyle"})",
      {utc_timestamp(activity.five_days_ago), utc_timestamp(activity.three_hours_ago),
       utc_timestamp(activity.one_day_ago)});
}

std::string live_instance_record_text(long pid) {
  // The pid is filled in without quotes, as a JSON number, unlike the time before it.
  return fill(R"({"lark_id":"doyle","started":"{}","mode":"test","pid":{},"session_id":"sess-1",)"
              R"("state":"live","parent_pid":null,"parent_id":null,"agent_id":null,"cwd":null})",
              {kFixedActivityTime, std::to_string(pid)});
}

std::filesystem::path project_dir(const std::filesystem::path& home) {
  return home / "repo";
}

void write_empty_project(const std::filesystem::path& home, runner::SourceLocation where) {
  create_dir_all(project_dir(home), where);
}

void write_one_agent_registry(const std::filesystem::path& home, runner::SourceLocation where) {
  create_dir_all(project_dir(home) / ".claude", where);
  write_file(project_dir(home) / kRegistryPart, one_agent_registry_text(), where);
}

void write_three_agent_registry(const std::filesystem::path& home, const RecentActivity& activity,
                                runner::SourceLocation where) {
  create_dir_all(project_dir(home) / ".claude", where);
  write_file(project_dir(home) / kRegistryPart, three_agent_registry_text(activity), where);
}

void write_live_doyle(const std::filesystem::path& home, runner::SourceLocation where) {
  const std::filesystem::path instance = home / kLarkeryPart;
  create_dir_all(instance, where);
  write_file(instance / "ready", "", where);
  write_file(instance / "info.json", live_instance_record_text(current_process_id()), where);
}

}  // namespace golden_live
