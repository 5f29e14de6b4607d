// How close the suite comes to the cost of what it must do. Interleaved,
// round after round, it times as whole processes:
//   - `golden_live --list` (start-up), against a static C program that
//     writes the same listing, and the same in C++ through std::cout;
//   - the floor: the same fifteen `lark live ...` runs the suite makes, with
//     the same arguments, working directories and environment, started and
//     drained as bench/bare_runs.hpp does, one and two at a time, with no
//     sandbox and no checks (the runs are recorded from the suite itself,
//     bench/recorded_runs.hpp);
//   - the design floor: the same runs made by the suite's own `run_captured`
//     on a thread each, first in its recorded home, then also in a fresh
//     `sandbox_home` with the recorded home copied into it, one and two at a
//     time; so it follows the suite's design wherever that goes;
//   - the suite with 1 and with 2 workers;
//   - process per case: `golden_live --exact NAME` for each case, two at a
//     time;
//   - the listing, the start-up, the floor and the suite again while a crowd
//     of idle processes is on the machine (bench/crowd.hpp);
//   - with --baseline, another build of the suite beside this one.
// Every run writes into a fresh directory in memory (bench/scratch_dir.hpp):
// the suite's sandboxes go there through TMPDIR. It prints the medians, the
// suite's overhead per case in parts, and the ratios its targets are
// stated in; `--json` prints the same as one JSON object.

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>  // std::exchange
#include <vector>

#include "bench/bare_runs.hpp"
#include "bench/recorded_runs.hpp"
#include "bench/scratch_dir.hpp"
#include "bench/suite_figures.hpp"
#include "bench/timed_variants.hpp"
#include "runner/exec/case_thread.hpp"
#include "runner/runner_main.hpp"
#include "tests/golden_live/sandbox_home.hpp"
#include "tests/golden_live/tool_command.hpp"
#include "tests/golden_live/tool_run.hpp"

namespace {

namespace fs = std::filesystem;
using bench::Additions;
using bench::BareRun;
using bench::die;
using bench::RecordedRun;
using bench::Variant;

constexpr int kDefaultRounds = 21;
constexpr long kDefaultCrowd = 2000;

// The floor's run: the tool's output drained and dropped; several cases
// expect the tool to fail.
BareRun bare_run(const RecordedRun& run, const std::string& tool) {
  return {.spec = {.program = tool,
                   .args = run.args,
                   .environment = child_process::environment_with(run.variables),
                   .working_dir = run.cwd},
          .must_pass = false};
}

// A run of a program whose output is not wanted.
BareRun quiet_run(const std::string& program, std::vector<std::string> args,
                  const Additions& variables) {
  return {.spec = {.program = program,
                   .args = std::move(args),
                   .environment = child_process::environment_with(variables),
                   .output = child_process::Stream::null(),
                   .errors = child_process::Stream::null()}};
}

// The design floor's run, made as a case makes it: by `run_captured`, in
// the recorded home or in a fresh sandbox home holding a copy of it.
enum class Home { recorded, sandbox };

void run_designed(const RecordedRun& recorded, const std::string& tool, Home home) {
  std::optional<golden_live::SandboxHome> sandbox;
  RecordedRun run = recorded;
  if (home == Home::sandbox) {
    sandbox.emplace(golden_live::sandbox_home());
    const std::string path = sandbox->path().string();
    fs::copy(recorded.home, path,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks |
                 fs::copy_options::overwrite_existing);
    run = recorded.moved_to(path);
  }
  golden_live::ToolCommand command(tool);
  for (const std::string& argument : run.args) command.arg(argument);
  for (const auto& [name, value] : run.variables) command.env(name, value);
  command.current_dir(run.cwd);
  std::error_code error;
  golden_live::run_captured(command, error);
  if (error) die("cannot run " + tool + ": " + error.message());
}

// Runs each of `runs` on a case thread of the runner's (case_thread.hpp),
// at most `at_once` at a time, joining each as soon as it is done, as the
// suite runs its cases: the suite allows a joined thread the next case
// (runner::reuse_case_threads), and so does this floor.
void run_on_threads(const std::vector<RecordedRun>& runs, std::size_t at_once,
                    const std::function<void(const RecordedRun&)>& body) {
  constexpr std::size_t kCaseStack = 2 * 1024 * 1024;  // the runner's default
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::size_t> done;
  std::vector<runner::CaseThread> threads(runs.size());
  std::size_t next = 0;
  std::size_t running = 0;
  std::unique_lock lock(mutex);
  while (next < runs.size() || running > 0) {
    while (running < at_once && next < runs.size()) {
      const std::size_t index = next++;
      std::error_code error;
      threads[index] = runner::CaseThread::spawn(
          "designed", kCaseStack,
          [&, index] {
            body(runs[index]);
            const std::lock_guard done_lock(mutex);
            done.push_back(index);
            changed.notify_one();
          },
          error);
      if (error) die("cannot start a thread: " + error.message());
      ++running;
    }
    changed.wait(lock, [&] { return !done.empty(); });
    for (std::size_t index : std::exchange(done, {})) {
      threads[index].join();
      --running;
    }
  }
}

struct Options {
  std::string suite = GOLDEN_LIVE_SUITE;
  std::string tool = GOLDEN_LIVE_TOOL;
  std::string baseline;  // another suite to time beside this one
  long crowd = kDefaultCrowd;
  int rounds = kDefaultRounds;
  bool json = false;
  std::string only;  // one variant alone, to profile it
};

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--json") {
      options.json = true;
    } else if (arg == "--rounds" && has_value) {
      options.rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--suite" && has_value) {
      options.suite = argv[++i];
    } else if (arg == "--tool" && has_value) {
      options.tool = argv[++i];
    } else if (arg == "--baseline" && has_value) {
      options.baseline = argv[++i];
    } else if (arg == "--crowd" && has_value) {
      options.crowd = std::max(0L, std::atol(argv[++i]));
    } else if (arg == "--only" && has_value) {
      options.only = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: suite_bench [--json] [--rounds N] [--suite PATH] [--tool PATH] "
                   "[--baseline PATH] [--crowd N] [--only VARIANT]\n");
      std::exit(2);
    }
  }
  return options;
}

// The listing the suite prints, and the case names in it.
struct Listing {
  std::string text;
  std::vector<std::string> cases;
};

Listing listing_of(const std::string& suite, const Additions& variables) {
  Listing listing;
  std::vector<BareRun> list = {quiet_run(suite, {"--list"}, variables)};
  list[0].spec.output = child_process::Stream::pipe();
  list[0].output = &listing.text;
  bench::run_bare(list, 1);
  std::istringstream lines(listing.text);
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with(": test")) listing.cases.push_back(line.substr(0, line.size() - 6));
  }
  return listing;
}

std::function<void()> bare(std::vector<BareRun> runs, std::size_t at_once) {
  return [runs = std::move(runs), at_once]() mutable { bench::run_bare(runs, at_once); };
}

// What a suite build is timed as: its start-up, its whole run with 1 and 2
// workers, a process per case, and, crowded, the first three again.
void add_suite_variants(std::vector<Variant>& variants, const std::string& prefix,
                        const std::string& suite, const Listing& listing,
                        const Additions& variables) {
  std::vector<BareRun> per_case;
  for (const std::string& name : listing.cases)
    per_case.push_back(quiet_run(suite, {"--exact", name}, variables));
  const auto whole = [&](const char* workers) {
    return bare({quiet_run(suite, {"--test-threads", workers}, variables)}, 1);
  };
  const auto list = bare({quiet_run(suite, {"--list"}, variables)}, 1);
  const std::string who = prefix.empty() ? "" : prefix.substr(0, prefix.size() - 1) + ": ";
  variants.push_back({prefix + "startup", who + "start-up (--list)", list});
  variants.push_back({prefix + "suite_1", who + "suite, 1 worker", whole("1")});
  variants.push_back({prefix + "suite_2", who + "suite, 2 workers", whole("2")});
  variants.push_back(
      {prefix + "per_process_2", who + "process per case, 2 at a time", bare(per_case, 2)});
  variants.push_back({prefix + "crowd_startup", who + "crowd: start-up", list, true});
  variants.push_back({prefix + "crowd_suite_1", who + "crowd: suite, 1 worker", whole("1"), true});
  variants.push_back({prefix + "crowd_suite_2", who + "crowd: suite, 2 workers", whole("2"), true});
}

}  // namespace

int main(int argc, char** argv) {
  if (bench::standing_in_for_the_tool()) bench::record_and_run_tool(argc, argv);
  const Options options = parse_options(argc, argv);
  runner::reuse_case_threads();  // as the suite does
  const std::string& tool = options.tool;
  const bench::ScratchDir scratch;
  // Every sandbox, the suite's and the design floor's, is made in memory.
  const fs::path homes = scratch.path() / "homes";
  fs::create_directory(homes);
  ::setenv("TMPDIR", homes.c_str(), 1);
  const Additions suite_variables = {{"LARK_BINARY", tool}};

  const std::vector<RecordedRun> recorded =
      bench::record_suite_runs(options.suite, tool, scratch.path() / "runs");
  const Listing listing = listing_of(options.suite, suite_variables);
  const std::size_t cases = recorded.size();
  if (cases == 0 || listing.cases.size() != cases)
    die("the suite listed " + std::to_string(listing.cases.size()) + " cases but ran the tool " +
        std::to_string(cases) + " times");
  std::vector<BareRun> floor;
  for (const RecordedRun& run : recorded) floor.push_back(bare_run(run, tool));

  const auto designed = [&](std::size_t at_once, Home home) {
    return [&, at_once, home] {
      run_on_threads(recorded, at_once,
                     [&](const RecordedRun& run) { run_designed(run, tool, home); });
    };
  };
  const auto static_listing = bare({quiet_run(STATIC_LISTING, {listing.text}, {})}, 1);
  std::vector<Variant> variants = {
      {"listing_floor", "static C listing", static_listing},
      {"listing_floor_iostream", "static C++ listing (std::cout)",
       bare({quiet_run(STATIC_LISTING_IOSTREAM, {listing.text}, {})}, 1)},
      {"floor_1", "floor, 1 at a time", bare(floor, 1)},
      {"floor_2", "floor, 2 at a time", bare(floor, 2)},
      {"threads_1", "run_captured, 1 at a time", designed(1, Home::recorded)},
      {"threads_2", "run_captured, 2 at a time", designed(2, Home::recorded)},
      {"designed_1", "design floor, 1 at a time", designed(1, Home::sandbox)},
      {"designed_2", "design floor, 2 at a time", designed(2, Home::sandbox)},
      {"crowd_listing_floor", "crowd: static C listing", static_listing, true},
      {"crowd_floor_1", "crowd: floor, 1 at a time", bare(floor, 1), true},
      {"crowd_floor_2", "crowd: floor, 2 at a time", bare(floor, 2), true},
  };
  add_suite_variants(variants, "", options.suite, listing, suite_variables);
  if (!options.baseline.empty()) {
    add_suite_variants(variants, "baseline_", options.baseline, listing, suite_variables);
  }
  if (options.crowd == 0) std::erase_if(variants, [](const Variant& v) { return v.crowded; });
  if (!options.only.empty()) {
    std::erase_if(variants, [&](const Variant& v) { return v.key != options.only; });
    if (variants.empty()) die("no variant named " + options.only);
  }
  bench::run_interleaved(variants, options.rounds, {IDLE_CROWD, options.crowd});
  const bench::Run run{variants, cases, options.rounds, options.crowd, scratch.on_tmpfs()};
  if (!options.only.empty()) {
    bench::print_medians(run);
  } else if (options.json) {
    bench::print_json(run, !options.baseline.empty());
  } else {
    bench::print_table(run, options.baseline);
  }
  return 0;
}
