/*
 * Builds the JSON answers about which agent to continue. propose chooses among four kinds by how
 * many agents the registry holds and how many of them are live. `online` runs parallel to
 * registry.entries and must be as long: a value at index i means that entry i is live. The current
 * time comes in as an argument, so the same input gives the same proposal.
 */
#include "lark/pick_spec.hpp"

#include <algorithm>  // std::stable_sort, std::all_of
#include <numeric>    // std::iota

namespace lark {
namespace {

constexpr std::time_t kMinute = 60;
constexpr std::time_t kHour = 3600;
constexpr std::time_t kDay = 86400;

struct Starter {
  const char* label;
  const char* description;
};

// Offered, in this order, when the project knows no agent yet.
constexpr Starter kStarters[] = {
    {"repo-bug-handler", "Triage and fix bugs reported against this repository"},
    {"code-reviewer", "Review pending changes and point out problems"},
    {"docs-keeper", "Keep the documentation in step with the code"},
};

json::Value option(std::string label, std::string description) {
  return json::Object{{"label", std::move(label)}, {"description", std::move(description)}};
}

std::string live_description(const LiveRecord& record) {
  return "live (pid " + std::to_string(record.pid) + ", since " + record.started + ")";
}

json::Value prompt_new() {
  json::Array options;
  for (const Starter& starter : kStarters)
    options.push_back(option(starter.label, starter.description));
  return json::Object{{"kind", "prompt-new"}, {"options", std::move(options)}};
}

// Relies on propose having checked that each element of `online` holds a record, since all are
// dereferenced here. Options keep the registry's order, unlike those of pick.
json::Value all_live(const Registry& registry,
                     const std::vector<std::optional<LiveRecord>>& online) {
  json::Array options;
  for (std::size_t i = 0; i < registry.entries.size(); ++i) {
    options.push_back(option("Fork " + registry.entries[i].id, live_description(*online[i])));
  }
  return json::Object{{"kind", "all-live"}, {"options", std::move(options)}};
}

std::string body_addendum(const Registry& registry) {
  std::string text = "Pick the agent to continue; a live one is already running.";
  if (!registry.last_used.empty()) text += " Last used: " + registry.last_used + ".";
  return text;
}

json::Value pick(const Registry& registry, const std::vector<std::optional<LiveRecord>>& online,
                 std::time_t now) {
  std::vector<std::size_t> order(registry.entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Sorts indexes instead of entries, so that online[i] still belongs to entries[i]. The latest
  // activity comes first and ties keep registry order: last_active values 50, 90, 50 give the
  // order 1, 0, 2.
  std::stable_sort(order.begin(), order.end(), [&registry](std::size_t a, std::size_t b) {
    return registry.entries[a].last_active > registry.entries[b].last_active;
  });
  json::Array options;
  for (std::size_t i : order) {
    const RegistryEntry& entry = registry.entries[i];
    options.push_back(
        option(entry.id, online[i] ? live_description(*online[i])
                                   : "last active " + age_text(entry.last_active, now) + " ago"));
  }
  return json::Object{{"kind", "pick"},
                      {"options", std::move(options)},
                      {"body_addendum", body_addendum(registry)}};
}

// Only 1 takes the singular, so zero reads "0 minutes".
std::string count_of(std::time_t count, const char* unit) {
  return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

}  // namespace

json::Value propose(const Registry& registry, const std::vector<std::optional<LiveRecord>>& online,
                    std::time_t now) {
  // Must come first: all_of is true for an empty range, so an empty registry would otherwise give
  // "all-live" with no options.
  if (registry.entries.empty()) return prompt_new();
  if (std::all_of(online.begin(), online.end(),
                  [](const auto& record) { return record.has_value(); })) {
    return all_live(registry, online);
  }
  // Reached only when some agent is not live, so a single entry is an offline one and can be
  // chosen without asking. A single live agent has already been answered with "all-live".
  if (registry.entries.size() == 1) {
    return json::Object{{"kind", "auto"}, {"id", registry.entries.front().id}};
  }
  return pick(registry, online, now);
}

std::string age_text(std::time_t then, std::time_t now) {
  // A time in the future counts as age 0. The divisions below drop the remainder: 3599 seconds
  // give "59 minutes", 7199 give "1 hour" and 172799 give "1 day".
  const std::time_t age = now > then ? now - then : 0;
  if (age < kHour) return count_of(age / kMinute, "minute");
  if (age < kDay) return count_of(age / kHour, "hour");
  return count_of(age / kDay, "day");
}

// An id that matches no entry is still a normal answer, with "known" false; the comparison is
// exact.
json::Value resolved(const std::string& id, const Registry& registry) {
  const bool known = std::any_of(registry.entries.begin(), registry.entries.end(),
                                 [&id](const RegistryEntry& entry) { return entry.id == id; });
  return json::Object{{"kind", "resolve"}, {"id", id}, {"known", known}};
}

// Shares the kind "resolve" with resolved, but carries "error" in place of "id" and "known", so a
// reader has to tell the two apart by that key.
json::Value resolve_error(const std::string& id) {
  return json::Object{{"kind", "resolve"}, {"error", "invalid agent id: " + id}};
}

}  // namespace lark
