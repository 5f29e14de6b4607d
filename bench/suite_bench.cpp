// How close the suite comes to the cost of the tool runs alone. Interleaved,
// round after round, it times as whole processes:
//   - `golden_live --list` (start-up);
//   - the floor: the same fifteen `lark live ...` runs the suite makes, with
//     the same arguments, working directories and environment, started and
//     drained as bench/bare_runs.hpp does, one and two at a time, with no
//     sandbox and no checks;
//   - the design floor: the same runs made by the suite's own `run_captured`
//     on a thread each, first in its recorded home, then also in a fresh
//     `sandbox_home` with the recorded home copied into it, one and two at a
//     time; so it follows the suite's design wherever that goes;
//   - the suite with 1 and with 2 workers;
//   - process per case: `golden_live --exact NAME` for each case, two at a
//     time.
// It prints the medians, the suite's overhead per case ((suite - floor) / 15)
// and the ratios suite/floor and per-process/suite; `--json` prints the same
// as one JSON object.
//
// The fifteen runs are not written down here: the suite itself is run once
// with this program standing in for the tool. In that role it copies the
// sandbox home it is given (fixtures and all) and notes the arguments, the
// working directory and the home variables, then becomes the real tool. So
// the floor cannot drift from what the cases do.

#include <sys/resource.h>  // getrusage
#include <unistd.h>        // execve

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>  // std::exchange
#include <vector>

#include "bench/bare_runs.hpp"
#include "child_process/capture.hpp"
#include "tests/golden_live/sandbox_home.hpp"
#include "tests/golden_live/tool_command.hpp"
#include "tests/golden_live/tool_run.hpp"

namespace {

namespace fs = std::filesystem;
using bench::die;
using Additions = std::vector<std::pair<std::string, std::string>>;

// Set only in the stand-in role: where to record, and the real tool.
constexpr const char* kRecordDirVariable = "SUITE_BENCH_RECORD_DIR";
constexpr const char* kRealToolVariable = "SUITE_BENCH_TOOL";
constexpr std::string_view kHomeVariables[] = {"HOME", "USERPROFILE", "QZT_HOME"};
constexpr int kDefaultRounds = 21;

std::string env_text(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) die("cannot write " + path.string());
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The stand-in role: record this run into its own folder, then become the
// real tool with the suite's arguments. Fields are NUL-separated: the home,
// the working directory, the home variables, then the arguments.
[[noreturn]] void record_and_run_tool(int argc, char** argv) {
  const std::string tool = env_text(kRealToolVariable);
  const std::string home = env_text("HOME");
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  char name[32];
  std::snprintf(name, sizeof name, "case_%020lld", static_cast<long long>(stamp));
  const fs::path folder = fs::path(env_text(kRecordDirVariable)) / name;
  fs::create_directories(folder);
  fs::copy(home, folder / "home", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  // The settings file names the tool the suite was given: this program.
  const fs::path settings = folder / "home/.claude/settings.json";
  std::string settings_text = read_file(settings);
  replace_all(settings_text, fs::canonical("/proc/self/exe").string(), tool);
  write_file(settings, settings_text);
  std::string fields = home + '\0' + fs::current_path().string() + '\0';
  for (std::string_view variable : kHomeVariables)
    fields += env_text(std::string(variable).c_str()) + '\0';
  for (int i = 1; i < argc; ++i) fields += std::string(argv[i]) + '\0';
  write_file(folder / "invocation", fields);

  // Becoming the tool is no child start: this process goes on as the tool.
  std::vector<std::string> arguments(argv, argv + argc);
  arguments[0] = tool;
  std::vector<std::string> environment = child_process::environment_with({{"LARK_BINARY", tool}});
  std::erase_if(environment, [](const std::string& entry) {
    return entry.starts_with(std::string(kRecordDirVariable) + "=") ||
           entry.starts_with(std::string(kRealToolVariable) + "=");
  });
  std::vector<char*> argv_out = pointers_to(arguments);
  std::vector<char*> envp = pointers_to(environment);
  ::execve(tool.c_str(), argv_out.data(), envp.data());
  die("cannot run " + tool + ": " + std::strerror(errno));
}

// One run of the tool as a case made it, read back from its record.
struct RecordedRun {
  std::vector<std::string> args;  // after the tool's path
  std::string cwd;
  std::string home;     // the recorded home
  Additions variables;  // LARK_BINARY and the home variables
};

// The runs the suite made, read back from `record_dir`, each in its own
// copy of the home the suite had prepared for it.
std::vector<RecordedRun> recorded_runs(const fs::path& record_dir, const std::string& tool) {
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(record_dir)) folders.push_back(entry.path());
  std::sort(folders.begin(), folders.end());  // in the order the suite ran them
  std::vector<RecordedRun> runs;
  for (const fs::path& folder : folders) {
    std::vector<std::string> fields;
    std::istringstream in(read_file(folder / "invocation"));
    for (std::string field; std::getline(in, field, '\0');) fields.push_back(field);
    const std::string old_home = fields.at(0);
    const std::string new_home = (folder / "home").string();
    const auto moved = [&](std::string path) {
      if (path.starts_with(old_home)) path.replace(0, old_home.size(), new_home);
      return path;
    };
    RecordedRun run{.args = {fields.begin() + 5, fields.end()},
                    .cwd = moved(fields.at(1)),
                    .home = new_home,
                    .variables = {{"LARK_BINARY", tool}}};
    for (std::size_t i = 0; i < std::size(kHomeVariables); ++i)
      run.variables.emplace_back(std::string(kHomeVariables[i]), moved(fields.at(2 + i)));
    runs.push_back(std::move(run));
  }
  return runs;
}

// The floor's run: the tool's output drained and dropped; several cases
// expect the tool to fail.
bench::BareRun bare_run(const RecordedRun& run, const std::string& tool) {
  return {.spec = {.program = tool,
                   .args = run.args,
                   .environment = child_process::environment_with(run.variables),
                   .working_dir = run.cwd},
          .must_pass = false};
}

// A run of the suite whose output is not wanted.
bench::BareRun quiet_run(const std::string& suite, std::vector<std::string> args,
                         const Additions& variables) {
  return {.spec = {.program = suite,
                   .args = std::move(args),
                   .environment = child_process::environment_with(variables),
                   .output = child_process::Stream::null(),
                   .errors = child_process::Stream::null()}};
}

// The design floor's run, made as a case makes it: by `run_captured`, in
// the recorded home or in a fresh sandbox home holding a copy of it.
enum class Home { recorded, sandbox };

void run_designed(RecordedRun run, const std::string& tool, Home home) {
  std::optional<golden_live::SandboxHome> sandbox;
  if (home == Home::sandbox) {
    sandbox.emplace(golden_live::sandbox_home());
    const std::string path = sandbox->path().string();
    fs::copy(run.home, path,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks |
                 fs::copy_options::overwrite_existing);
    replace_all(run.cwd, run.home, path);
    for (auto& [name, value] : run.variables) replace_all(value, run.home, path);
  }
  golden_live::ToolCommand command(tool);
  for (const std::string& argument : run.args) command.arg(argument);
  for (const auto& [name, value] : run.variables) command.env(name, value);
  command.current_dir(run.cwd);
  std::error_code error;
  golden_live::run_captured(command, error);
  if (error) die("cannot run " + tool + ": " + error.message());
}

// Runs each of `runs` on a new thread, at most `at_once` at a time, joining
// each as soon as it is done, as the suite runs its cases.
void run_on_threads(const std::vector<RecordedRun>& runs, std::size_t at_once,
                    const std::function<void(const RecordedRun&)>& body) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::size_t> done;
  std::vector<std::thread> threads(runs.size());
  std::size_t next = 0;
  std::size_t running = 0;
  std::unique_lock lock(mutex);
  while (next < runs.size() || running > 0) {
    while (running < at_once && next < runs.size()) {
      const std::size_t index = next++;
      threads[index] = std::thread([&, index] {
        body(runs[index]);
        const std::lock_guard done_lock(mutex);
        done.push_back(index);
        changed.notify_one();
      });
      ++running;
    }
    changed.wait(lock, [&] { return !done.empty(); });
    for (std::size_t index : std::exchange(done, {})) {
      threads[index].join();
      --running;
    }
  }
}

double cpu_ms_of(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Variant {
  std::string key;
  std::string label;
  std::function<void()> run;
  std::vector<double> wall_ms = {};
  std::vector<double> cpu_ms = {};

  void run_once() {
    const double cpu_before = cpu_ms_of(RUSAGE_CHILDREN) + cpu_ms_of(RUSAGE_SELF);
    const auto started = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double, std::milli> wall =
        std::chrono::steady_clock::now() - started;
    wall_ms.push_back(wall.count());
    cpu_ms.push_back(cpu_ms_of(RUSAGE_CHILDREN) + cpu_ms_of(RUSAGE_SELF) - cpu_before);
  }
};

struct Options {
  std::string suite = GOLDEN_LIVE_SUITE;
  std::string tool = GOLDEN_LIVE_TOOL;
  int rounds = kDefaultRounds;
  bool json = false;
  std::string only;  // one variant alone, to profile it
};

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--json") {
      options.json = true;
    } else if (arg == "--rounds" && i + 1 < argc) {
      options.rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--suite" && i + 1 < argc) {
      options.suite = argv[++i];
    } else if (arg == "--tool" && i + 1 < argc) {
      options.tool = argv[++i];
    } else if (arg == "--only" && i + 1 < argc) {
      options.only = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: suite_bench [--json] [--rounds N] [--suite PATH] [--tool PATH] "
                   "[--only VARIANT]\n");
      std::exit(2);
    }
  }
  return options;
}

// One warm-up round, then the counted ones; each round starts with another
// variant so none always follows the same one.
void run_interleaved(std::vector<Variant>& variants, int rounds) {
  for (int round = -1; round < rounds; ++round) {
    for (std::size_t i = 0; i < variants.size(); ++i) {
      Variant& variant =
          variants[(i + static_cast<std::size_t>(std::max(round, 0))) % variants.size()];
      variant.run_once();
      if (round < 0) {
        variant.wall_ms.clear();
        variant.cpu_ms.clear();
      }
    }
  }
}

void print_medians(const std::vector<Variant>& variants, std::size_t cases, int rounds) {
  std::printf("suite against floor, %zu cases, %d interleaved rounds; medians\n", cases, rounds);
  std::printf("  %-34s %9s %9s\n", "", "wall ms", "cpu ms");
  for (const Variant& v : variants)
    std::printf("  %-34s %9.2f %9.2f\n", v.label.c_str(), median(v.wall_ms), median(v.cpu_ms));
}

// The overhead per case in parts, with 1 and 2 at a time: `run_captured`
// (its reader threads, stop pipe and process group), the sandboxes, the
// suite's start-up (shared by its cases) and what is left, the suite's own.
struct Parts {
  double threads, sandbox, startup, own;
};

void print_summary(const std::vector<Variant>& variants, std::size_t cases, int rounds, bool json) {
  const auto wall = [&](std::string_view key) {
    return median(std::find_if(variants.begin(), variants.end(), [&](const Variant& v) {
                    return v.key == key;
                  })->wall_ms);
  };
  const double n = static_cast<double>(cases);
  const double overhead_1 = (wall("suite_1") - wall("floor_1")) / n * 1e3;
  const double overhead_2 = (wall("suite_2") - wall("floor_2")) / n * 1e3;
  const double ratio_1 = wall("suite_1") / wall("floor_1");
  const double ratio_2 = wall("suite_2") / wall("floor_2");
  const double per_process = wall("per_process_2") / wall("suite_2");
  const auto parts = [&](const char* at_once) {
    const auto each = [&](std::string_view key) {
      return wall(std::string(key) + "_" + at_once) / n * 1e3;
    };
    const double startup = wall("startup") / n * 1e3;
    return Parts{each("threads") - each("floor"), each("designed") - each("threads"), startup,
                 each("suite") - each("designed") - startup};
  };
  const Parts parts_1 = parts("1");
  const Parts parts_2 = parts("2");
  if (json) {
    std::printf("{\"cases\":%zu,\"rounds\":%d,\"variants\":{", cases, rounds);
    for (std::size_t i = 0; i < variants.size(); ++i) {
      std::printf("%s\"%s\":{\"wall_ms\":%.3f,\"cpu_ms\":%.3f}", i ? "," : "",
                  variants[i].key.c_str(), median(variants[i].wall_ms), median(variants[i].cpu_ms));
    }
    std::printf(
        "},\"overhead_per_case_us\":{\"workers_1\":%.1f,\"workers_2\":%.1f},"
        "\"suite_over_floor\":{\"workers_1\":%.3f,\"workers_2\":%.3f},"
        "\"per_process_over_suite\":%.3f,\"overhead_parts_us\":{",
        overhead_1, overhead_2, ratio_1, ratio_2, per_process);
    std::printf(
        "\"threads\":{\"workers_1\":%.1f,\"workers_2\":%.1f},"
        "\"sandbox\":{\"workers_1\":%.1f,\"workers_2\":%.1f},\"startup\":%.1f,"
        "\"own\":{\"workers_1\":%.1f,\"workers_2\":%.1f}}}\n",
        parts_1.threads, parts_2.threads, parts_1.sandbox, parts_2.sandbox, parts_1.startup,
        parts_1.own, parts_2.own);
    return;
  }
  print_medians(variants, cases, rounds);
  std::printf("overhead per case, (suite - floor) / %zu: %.0f us with 1 worker, %.0f us with 2\n",
              cases, overhead_1, overhead_2);
  std::printf("  run_captured, (run_captured - floor) / %zu:          %5.0f us, %5.0f us\n", cases,
              parts_1.threads, parts_2.threads);
  std::printf("  sandboxes, (design floor - run_captured) / %zu:       %5.0f us, %5.0f us\n", cases,
              parts_1.sandbox, parts_2.sandbox);
  std::printf("  start-up, start-up / %zu:                            %5.0f us\n", cases,
              parts_1.startup);
  std::printf("  the suite's own, the rest:                           %5.0f us, %5.0f us\n",
              parts_1.own, parts_2.own);
  std::printf("suite / floor: %.2f with 1 worker, %.2f with 2\n", ratio_1, ratio_2);
  std::printf("process per case / suite, 2 at a time: %.2f\n", per_process);
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv(kRecordDirVariable)) record_and_run_tool(argc, argv);
  const Options options = parse_options(argc, argv);
  const std::string& suite = options.suite;
  const std::string& tool = options.tool;
  char pattern[] = "/tmp/suite_bench.XXXXXX";
  if (!::mkdtemp(pattern)) die("mkdtemp failed");
  const fs::path work = pattern;
  const Additions suite_variables = {{"LARK_BINARY", tool}};

  // Once, with one worker: record the runs the cases make.
  std::vector<bench::BareRun> recording = {
      quiet_run(suite, {"--test-threads", "1"},
                {{"LARK_BINARY", fs::canonical("/proc/self/exe").string()},
                 {kRecordDirVariable, (work / "runs").string()},
                 {kRealToolVariable, tool}})};
  bench::run_bare(recording, 1);
  const std::vector<RecordedRun> recorded = recorded_runs(work / "runs", tool);
  std::vector<bench::BareRun> floor;
  for (const RecordedRun& run : recorded) floor.push_back(bare_run(run, tool));

  // One `--exact NAME` run per case the suite lists.
  std::string listing;
  std::vector<bench::BareRun> list = {quiet_run(suite, {"--list"}, suite_variables)};
  list[0].spec.output = child_process::Stream::pipe();
  list[0].output = &listing;
  bench::run_bare(list, 1);
  list[0].output = nullptr;
  std::vector<bench::BareRun> per_case;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    if (!line.ends_with(": test")) continue;
    per_case.push_back(
        quiet_run(suite, {"--exact", line.substr(0, line.size() - 6)}, suite_variables));
  }
  const std::size_t cases = recorded.size();
  if (cases == 0 || per_case.size() != cases)
    die("the suite listed " + std::to_string(per_case.size()) + " cases but ran the tool " +
        std::to_string(cases) + " times");

  const auto bare = [](std::vector<bench::BareRun> runs, std::size_t at_once) {
    return [runs, at_once]() mutable { bench::run_bare(runs, at_once); };
  };
  const auto designed = [&](std::size_t at_once, Home home) {
    return [&, at_once, home] {
      run_on_threads(recorded, at_once,
                     [&](const RecordedRun& run) { run_designed(run, tool, home); });
    };
  };
  const auto whole_suite = [&](const char* workers) {
    return std::vector<bench::BareRun>{
        quiet_run(suite, {"--test-threads", workers}, suite_variables)};
  };
  std::vector<Variant> variants = {
      {"startup", "start-up (--list)", bare(list, 1)},
      {"floor_1", "floor, 1 at a time", bare(floor, 1)},
      {"floor_2", "floor, 2 at a time", bare(floor, 2)},
      {"threads_1", "run_captured, 1 at a time", designed(1, Home::recorded)},
      {"threads_2", "run_captured, 2 at a time", designed(2, Home::recorded)},
      {"designed_1", "design floor, 1 at a time", designed(1, Home::sandbox)},
      {"designed_2", "design floor, 2 at a time", designed(2, Home::sandbox)},
      {"suite_1", "suite, 1 worker", bare(whole_suite("1"), 1)},
      {"suite_2", "suite, 2 workers", bare(whole_suite("2"), 1)},
      {"per_process_2", "process per case, 2 at a time", bare(per_case, 2)},
  };
  if (!options.only.empty()) {
    std::erase_if(variants, [&](const Variant& v) { return v.key != options.only; });
    if (variants.empty()) die("no variant named " + options.only);
  }
  run_interleaved(variants, options.rounds);
  fs::remove_all(work);
  if (!options.only.empty()) {
    print_medians(variants, cases, options.rounds);
    return 0;
  }
  print_summary(variants, cases, options.rounds, options.json);
  return 0;
}
