/*
 * Turns the medians of a finished run into overhead parts and target ratios, and prints them as a
 * table or as one JSON object. Table and JSON take these figures through the same lookup by
 * variant key, so the keys spelled here must match those of the timed variants. A missing key
 * gives NaN, which spreads through the arithmetic and ends as null in the JSON; the table drops
 * its crowd block when the crowded start-up is missing.
 */
#include "bench/suite_figures.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace bench {
namespace {

// The ratios the suite's cost targets are stated in. A figure whose
// variants were not timed is NaN.
struct Targets {
  double startup_over_listing;
  double iostream_over_listing;  // what C++'s standard streams cost a start
  double suite_over_floor_1, suite_over_floor_2;
  double per_process_over_suite;
  // How much slower each ran with the crowd, in per cent.
  double crowd_listing, crowd_startup;
  double crowd_floor_1, crowd_suite_1;
  double crowd_floor_2, crowd_suite_2;
};

// The overhead per case, in µs, in parts, with 1 or 2 at a time:
// `run_captured` (its pipes, process group and grace for stray output), the
// sandboxes, the suite's start-up (shared by its cases) and what is left,
// the suite's own.
struct Parts {
  // `all` is the sum of the other four, because `own` is computed as the remainder; timing noise
  // can therefore make `own` negative.
  double all, threads, sandbox, startup, own;
};

// Keeps a reference to the run, which itself refers to its variants, so both must outlive this
// object.
class Figures {
 public:
  explicit Figures(const Run& run) : run_(run) {}

  double wall(std::string_view key) const {
    const auto found = std::find_if(run_.variants.begin(), run_.variants.end(),
                                    [&](const Variant& v) { return v.key == key; });
    // NaN, not 0, which would pass for a measured time: one missing variant makes the whole figure
    // NaN.
    return found == run_.variants.end() ? NAN : found->median_wall();
  }

  // `prefix` picks the suite build: "" or "baseline_".
  Targets targets(const std::string& prefix) const {
    // Only the suite's keys take the prefix: with "baseline_", "suite_1" becomes
    // "baseline_suite_1" while "floor_1" stays, so both builds are held against the same floors.
    const auto suite = [&](std::string_view key) { return wall(prefix + std::string(key)); };
    // In per cent: 12 ms crowded against 10 ms alone gives 20, and a faster crowded run gives a
    // negative number.
    const auto slower = [&](double crowded, double alone) { return (crowded / alone - 1) * 100; };
    // Filled by position, so the order must follow the fields of `Targets`; all are doubles, and
    // the compiler would accept two swapped ones.
    return {suite("startup") / wall("listing_floor"),
            wall("listing_floor_iostream") / wall("listing_floor"),
            suite("suite_1") / wall("floor_1"),
            suite("suite_2") / wall("floor_2"),
            suite("per_process_2") / suite("suite_2"),
            slower(wall("crowd_listing_floor"), wall("listing_floor")),
            slower(suite("crowd_startup"), suite("startup")),
            slower(wall("crowd_floor_1"), wall("floor_1")),
            slower(suite("crowd_suite_1"), suite("suite_1")),
            slower(wall("crowd_floor_2"), wall("floor_2")),
            slower(suite("crowd_suite_2"), suite("suite_2"))};
  }

  // `at_once` is the ending of the keys, "1" or "2": "suite" with "2" looks up "suite_2".
  Parts parts(const char* at_once) const {
    const double n = static_cast<double>(run_.cases);
    // From ms per run to µs per case: 50 ms over 100 cases is 50 / 100 * 1e3 = 500 µs.
    const auto each = [&](std::string_view key) {
      return wall(std::string(key) + "_" + at_once) / n * 1e3;
    };
    // This key has no ending, so the start-up share is the same with 1 and with 2 at a time.
    const double startup = wall("startup") / n * 1e3;
    // The differences form a chain from the floor up to the suite. With floor 100, threads 130,
    // designed 180, startup 20 and suite 240 µs, `all` is 140 = 30 + 50 + 20 + 40.
    return {each("suite") - each("floor"), each("threads") - each("floor"),
            each("designed") - each("threads"), startup,
            each("suite") - each("designed") - startup};
  }

 private:
  const Run& run_;
};

// A number for JSON: null when it was not measured.
std::string json_number(double value, const char* format = "%.3f") {
  // JSON has no NaN, and printf would write one as a bare word that parsers reject.
  if (std::isnan(value)) return "null";
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The limits are only text in the format strings; no value is checked against them, so a changed
// target is changed here.
void print_targets(const Targets& t, long crowd) {
  std::printf("  start-up / static C listing:              %5.2f  (at most 1.25)\n",
              t.startup_over_listing);
  std::printf("    (static C++ listing / static C listing:  %5.2f)\n", t.iostream_over_listing);
  std::printf("  suite / floor, 1 worker:                  %5.2f  (at most 1.15)\n",
              t.suite_over_floor_1);
  std::printf("  suite / floor, 2 workers:                 %5.2f  (at most 1.15)\n",
              t.suite_over_floor_2);
  std::printf("  process per case / suite, 2 at a time:    %5.2f  (at least 2)\n",
              t.per_process_over_suite);
  // The crowded start-up alone decides for the whole block; another crowded figure that is missing
  // still prints, as NaN.
  if (std::isnan(t.crowd_startup)) return;
  std::printf("  slower with %ld idle processes (at most 10 points more than the floor):\n", crowd);
  // The last column subtracts two percentages: 15 % against 8 % is +7 points, to be read against
  // the 10 allowed.
  std::printf("    start-up %+6.1f %%, static C listing %+6.1f %%: %+6.1f points\n",
              t.crowd_startup, t.crowd_listing, t.crowd_startup - t.crowd_listing);
  std::printf("    suite, 1 worker %+6.1f %%, floor %+6.1f %%: %+6.1f points\n", t.crowd_suite_1,
              t.crowd_floor_1, t.crowd_suite_1 - t.crowd_floor_1);
  std::printf("    suite, 2 workers %+6.1f %%, floor %+6.1f %%: %+6.1f points\n", t.crowd_suite_2,
              t.crowd_floor_2, t.crowd_suite_2 - t.crowd_floor_2);
}

// Ratios keep three decimals and percentages one; the closing "}}" ends the crowd object and then
// the whole.
std::string targets_json(const Targets& t) {
  return "{\"startup_over_listing\":" + json_number(t.startup_over_listing) +
         ",\"iostream_listing_over_listing\":" + json_number(t.iostream_over_listing) +
         ",\"suite_over_floor\":{\"workers_1\":" + json_number(t.suite_over_floor_1) +
         ",\"workers_2\":" + json_number(t.suite_over_floor_2) +
         "},\"per_process_over_suite\":" + json_number(t.per_process_over_suite) +
         ",\"crowd_slower_percent\":{\"listing_floor\":" + json_number(t.crowd_listing, "%.1f") +
         ",\"startup\":" + json_number(t.crowd_startup, "%.1f") +
         ",\"floor_1\":" + json_number(t.crowd_floor_1, "%.1f") +
         ",\"suite_1\":" + json_number(t.crowd_suite_1, "%.1f") +
         ",\"floor_2\":" + json_number(t.crowd_floor_2, "%.1f") +
         ",\"suite_2\":" + json_number(t.crowd_suite_2, "%.1f") + "}}";
}

std::string parts_json(const Parts& p) {
  return "{\"all\":" + json_number(p.all, "%.1f") +
         ",\"threads\":" + json_number(p.threads, "%.1f") +
         ",\"sandbox\":" + json_number(p.sandbox, "%.1f") +
         ",\"startup\":" + json_number(p.startup, "%.1f") +
         ",\"own\":" + json_number(p.own, "%.1f") + "}";
}

}  // namespace

void print_medians(const Run& run) {
  std::printf("%zu cases, %d interleaved rounds, runs writing to %s; medians\n", run.cases,
              run.rounds, run.on_tmpfs ? "tmpfs" : "/tmp");
  std::printf("  %-44s %9s %9s\n", "", "wall ms", "cpu ms");
  for (const Variant& v : run.variants)
    std::printf("  %-44s %9.2f %9.2f\n", v.label.c_str(), v.median_wall(), v.median_cpu());
}

// `baseline` is only the name to print and the switch for the second block; the keys looked up
// start with "baseline_" whatever it says.
void print_table(const Run& run, const std::string& baseline) {
  const Figures figures(run);
  print_medians(run);
  const Parts parts_1 = figures.parts("1");
  const Parts parts_2 = figures.parts("2");
  std::printf("overhead per case, (suite - floor) / %zu: %.0f us with 1 worker, %.0f us with 2\n",
              run.cases, parts_1.all, parts_2.all);
  std::printf("  run_captured, (run_captured - floor) / %zu:          %5.0f us, %5.0f us\n",
              run.cases, parts_1.threads, parts_2.threads);
  std::printf("  sandboxes, (design floor - run_captured) / %zu:       %5.0f us, %5.0f us\n",
              run.cases, parts_1.sandbox, parts_2.sandbox);
  // One column is enough, as both `Parts` hold the same start-up.
  std::printf("  start-up, start-up / %zu:                            %5.0f us\n", run.cases,
              parts_1.startup);
  std::printf("  the suite's own, the rest:                           %5.0f us, %5.0f us\n",
              parts_1.own, parts_2.own);
  std::printf("targets:\n");
  print_targets(figures.targets(""), run.crowd);
  if (baseline.empty()) return;
  std::printf("the same of the baseline, %s:\n", baseline.c_str());
  print_targets(figures.targets("baseline_"), run.crowd);
}

void print_json(const Run& run, bool with_baseline) {
  const Figures figures(run);
  std::printf("{\"cases\":%zu,\"rounds\":%d,\"crowd\":%ld,\"tmpfs\":%s,\"variants\":{", run.cases,
              run.rounds, run.crowd, run.on_tmpfs ? "true" : "false");
  for (std::size_t i = 0; i < run.variants.size(); ++i) {
    const Variant& v = run.variants[i];
    // The key goes in unescaped, so it must hold no quote, backslash or control character.
    std::printf("%s\"%s\":{\"wall_ms\":%.3f,\"cpu_ms\":%.3f}", i ? "," : "", v.key.c_str(),
                v.median_wall(), v.median_cpu());
  }
  // The temporary strings behind `c_str()` live until the end of the full statement, so printf can
  // still read them.
  std::printf("},\"overhead_per_case_us\":{\"workers_1\":%s,\"workers_2\":%s}",
              parts_json(figures.parts("1")).c_str(), parts_json(figures.parts("2")).c_str());
  std::printf(",\"targets\":%s", targets_json(figures.targets("")).c_str());
  if (with_baseline) {
    std::printf(",\"baseline_targets\":%s", targets_json(figures.targets("baseline_")).c_str());
  }
  std::printf("}\n");
}

}  // namespace bench
