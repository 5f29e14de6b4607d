#pragma once
/// What `pick-spec` proposes for a project: start a new agent from a starter,
/// run the one known agent, pick one of several, or fork one that is live.
/// Pure functions of the registry, the agents' live state and the clock, so
/// the decision can be tested without processes or files.

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "json/json_reader.hpp"
#include "lark/live_record.hpp"
#include "lark/registry.hpp"

namespace lark {

/// The proposal, one JSON object:
/// - no entries: kind "prompt-new" with three starters as options;
/// - every entry online: kind "all-live", one "Fork <id>" option per entry in
///   registry order, and never a `body_addendum` member;
/// - a single entry, offline: kind "auto" with its `id`;
/// - otherwise: kind "pick", one option per entry, most recently active first
///   (ties in registry order), and a `body_addendum`.
/// `online[i]` holds the live record of `registry.entries[i]` when that agent
/// is online, nothing otherwise.
json::Value propose(const Registry& registry, const std::vector<std::optional<LiveRecord>>& online,
                    std::time_t now);

/// How long ago, in whole units: "5 minutes", "1 hour", "3 days". Below an
/// hour in minutes, below a day in hours, else in days; a time in the future
/// counts as 0 minutes.
std::string age_text(std::time_t then, std::time_t now);

/// The answer of `--resolve` for a valid id: whether the registry knows it.
json::Value resolved(const std::string& id, const Registry& registry);

/// The answer of `--resolve` for an id that is no valid agent id.
json::Value resolve_error(const std::string& id);

}  // namespace lark
