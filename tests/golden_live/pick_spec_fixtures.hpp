#pragma once
/// The fixtures the pick-spec cases give the tool: the project directory, the
/// project's agent-ID registry (version 2), an agent's live-instance record,
/// and the UTC timestamps they carry.
///
/// Every text is written byte for byte as the tool reads it: compact JSON,
/// no blanks, no newline at the end.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "runner/check.hpp"

namespace golden_live {

using UtcTime = std::chrono::system_clock::time_point;

/// "YYYY-MM-DDTHH:MM:SSZ" ("%Y-%m-%dT%H:%M:%SZ"). The fraction of a second is
/// dropped, not rounded: 14:00:00.999 is written 14:00:00.
std::string utc_timestamp(UtcTime time);

/// When the three agents of the three-agent registry were last active, all
/// derived from one reading of the clock by exact durations (no calendar).
struct RecentActivity {
  UtcTime three_hours_ago;
  UtcTime one_day_ago;
  UtcTime five_days_ago;
};

/// Computes the times in the order 3 hours, 1 day, 5 days, all from `now`.
RecentActivity recent_activity(UtcTime now);

/// The fixed time of the one-agent registry and of the live-instance record.
inline constexpr std::string_view kFixedActivityTime = "2026-05-10T14:00:00Z";

/// The 93-byte registry naming agent "doyle" alone.
std::string one_agent_registry_text();

/// The registry of deployah, doyle and todlando, in alphabetical order of id
/// (not their order of recency), doyle used last.
std::string three_agent_registry_text(const RecentActivity& activity);

/// The live-instance record of agent "doyle", owned by process `pid`.
std::string live_instance_record_text(long pid);

/// `<home>/repo`: the project directory, the tool's working directory.
std::filesystem::path project_dir(const std::filesystem::path& home);

// Writers. Each creates what it needs with every missing parent; a directory
// or file that cannot be made ends the case as an unexpected error, pointing
// at the caller's line.

/// Creates the empty project directory `<home>/repo`.
void write_empty_project(const std::filesystem::path& home,
                         runner::SourceLocation where = runner::SourceLocation::current());

/// Writes the one-agent registry to `<home>/repo/.claude/LIVE_AGENT_IDS.json`.
void write_one_agent_registry(const std::filesystem::path& home,
                              runner::SourceLocation where = runner::SourceLocation::current());

/// Writes the three-agent registry to `<home>/repo/.claude/LIVE_AGENT_IDS.json`.
void write_three_agent_registry(const std::filesystem::path& home, const RecentActivity& activity,
                                runner::SourceLocation where = runner::SourceLocation::current());

/// Makes "doyle" live: `<home>/.qzt/larkery/doyle/` with an empty `ready` and an
/// `info.json` naming this very process, which outlives every run of the tool.
void write_live_doyle(const std::filesystem::path& home,
                      runner::SourceLocation where = runner::SourceLocation::current());

}  // namespace golden_live
