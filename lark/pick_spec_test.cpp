/*
 * Checks the wording of ages, the choice of proposal and the answers of `--resolve` by calling the
 * pure functions directly. The clock is a fixed constant and the live records are built in memory,
 * so results depend neither on the time of the run nor on running processes. Proposals and answers
 * are compared as serialized JSON text, which makes member order, spacing and escaping part of
 * what is checked.
 */
#include "lark/pick_spec.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace lark {
namespace {

constexpr std::time_t kNow = 1778421600;  // 2026-05-10T14:00:00Z
constexpr std::time_t kHour = 3600;
constexpr std::time_t kDay = 86400;

// Only the pid and the start text vary between records, because those two appear in the
// descriptions. The start text is shown as given, so a row may use "a" instead of a real time.
LiveRecord live(long pid, std::string started) {
  return LiveRecord{"live", pid, std::move(started), true};
}

TEST(AgeText, CountsWholeUnitsAndNamesThemInTheSingularForOne) {
  // The rows sit on both sides of each change of unit: 59 and 60 seconds, 3599 and 3600, 86399 and
  // 86400. Remainders are dropped, so 3 hours and 59 seconds is "3 hours".
  const std::vector<std::pair<std::time_t, const char*>> cases = {
      {0, "0 minutes"},
      {59, "0 minutes"},
      {60, "1 minute"},
      {119, "1 minute"},
      {3599, "59 minutes"},
      {kHour, "1 hour"},
      {3 * kHour + 59, "3 hours"},
      {kDay - 1, "23 hours"},
      {kDay, "1 day"},
      {5 * kDay + 23 * kHour, "5 days"},
      {-kHour, "0 minutes"},  // written in the future: no negative ages
  };
  // The age is subtracted from `kNow`, so the row with `-kHour` yields a time one hour after it.
  for (const auto& [age, text] : cases) EXPECT_EQ(age_text(kNow - age, kNow), text) << age;
}

// One row of the table. `online` needs one element per registry entry, in the same order.
struct Proposal {
  const char* name;
  Registry registry;
  std::vector<std::optional<LiveRecord>> online;
  std::string json;
};

TEST(Propose, FollowsTheDecisionTable) {
  // The strings with the delimiter `j` contain `)"` in their text, as in `since a)"`, which would
  // end a plain raw string too early.
  const std::vector<Proposal> cases = {
      {"no agents: three starters",
       {},
       {},
       R"({"kind":"prompt-new","options":[)"
       R"({"label":"repo-bug-handler","description":"Triage and fix bugs reported against this repository"},)"
       R"({"label":"code-reviewer","description":"Review pending changes and point out problems"},)"
       R"({"label":"docs-keeper","description":"Keep the documentation in step with the code"}]})"},
      {"one offline agent: auto",
       {{{"doyle", kNow - kHour}}, "doyle"},
       {std::nullopt},
       R"({"kind":"auto","id":"doyle"})"},
      {"one online agent: all-live, not auto",
       {{{"doyle", kNow - kHour}}, "doyle"},
       {live(42, "2026-05-10T13:00:00Z")},
       R"j({"kind":"all-live","options":[{"label":"Fork doyle","description":"live (pid 42, since 2026-05-10T13:00:00Z)"}]})j"},
      {"all online: registry order, not recency",
       {{{"old", kNow - 2 * kDay}, {"new", kNow - kHour}}, ""},
       {live(7, "a"), live(8, "b")},
       R"({"kind":"all-live","options":[)"
       R"j({"label":"Fork old","description":"live (pid 7, since a)"},)j"
       R"j({"label":"Fork new","description":"live (pid 8, since b)"}]})j"},
      {"several offline: newest first, ties in registry order",
       {{{"deployah", kNow - 5 * kDay},
         {"doyle", kNow - 3 * kHour},
         {"tie-a", kNow - kDay},
         {"tie-b", kNow - kDay}},
        "doyle"},
       {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
       R"({"kind":"pick","options":[)"
       R"({"label":"doyle","description":"last active 3 hours ago"},)"
       R"({"label":"tie-a","description":"last active 1 day ago"},)"
       R"({"label":"tie-b","description":"last active 1 day ago"},)"
       R"({"label":"deployah","description":"last active 5 days ago"}],)"
       R"("body_addendum":"Pick the agent to continue; a live one is already running. Last used: doyle."})"},
      {"some online: pick, live ones described as live",
       {{{"idle", kNow - 10 * 60}, {"busy", kNow - kDay}}, ""},
       {std::nullopt, live(99, "2026-05-09T14:00:00Z")},
       R"({"kind":"pick","options":[)"
       R"({"label":"idle","description":"last active 10 minutes ago"},)"
       R"j({"label":"busy","description":"live (pid 99, since 2026-05-09T14:00:00Z)"}],)j"
       R"("body_addendum":"Pick the agent to continue; a live one is already running."})"},
  };
  // A mismatch does not stop the loop; the row's name tells which case failed.
  for (const auto& [name, registry, online, expected] : cases) {
    EXPECT_EQ(json::write(propose(registry, online, kNow)), expected) << name;
  }
}

TEST(Resolve, SaysWhetherTheRegistryKnowsTheIdOrWhyItIsInvalid) {
  const Registry registry{{{"doyle", kNow}}, "doyle"};
  EXPECT_EQ(json::write(resolved("doyle", registry)),
            R"({"kind":"resolve","id":"doyle","known":true})");
  // The id differs from the registered one only in case, which is enough to make it unknown.
  EXPECT_EQ(json::write(resolved("Doyle", registry)),
            R"({"kind":"resolve","id":"Doyle","known":false})");
  // The quote and the newline in the id must come out escaped, so that the answer stays valid JSON
  // on one line.
  EXPECT_EQ(json::write(resolve_error("../a\"b\n")),
            R"({"kind":"resolve","error":"invalid agent id: ../a\"b\n"})");
}

}  // namespace
}  // namespace lark
