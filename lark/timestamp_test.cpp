/*
 * Pins parse_utc_timestamp from both sides: one table pairs texts with their exact second counts,
 * the other lists texts that must give no value.
 */
#include "lark/timestamp.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace lark {
namespace {

TEST(UtcTimestamp, ReadsTheSecondsSinceTheEpochInUtc) {
  // 946684799 is one second before 2000 begins in UTC, so a local-time conversion would shift it.
  const std::vector<std::pair<const char*, std::time_t>> cases = {
      {"1970-01-01T00:00:00Z", 0},
      {"1999-12-31T23:59:59Z", 946684799},
      {"2024-02-29T23:59:59Z", 1709251199},  // a leap day
      {"2026-05-10T14:00:00Z", 1778421600},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(parse_utc_timestamp(text), std::optional<std::time_t>(expected)) << text;
  }
}

TEST(UtcTimestamp, RefusesOtherFormsAndDatesThatDoNotExist) {
  // "+026" keeps the right length, so only a digit check catches the sign; second 60 is refused
  // even though leap seconds exist.
  for (const char* text :
       {"", "2026-05-10", "2026-05-10T14:00:00", "2026-05-10 14:00:00Z", "2026-05-10t14:00:00z",
        "2026-05-10T14:00:00.5Z", "2026-05-10T14:00:00+00:00", "2026-5-10T14:00:00Z",
        "+026-05-10T14:00:00Z", "2026-05-10T14:00:00Zx", "2026-02-30T00:00:00Z",
        "2023-02-29T00:00:00Z", "2026-13-01T00:00:00Z", "2026-00-10T00:00:00Z",
        "2026-05-00T00:00:00Z", "2026-05-10T24:00:00Z", "2026-05-10T14:60:00Z",
        "2026-05-10T14:00:60Z"}) {
    EXPECT_EQ(parse_utc_timestamp(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace lark
