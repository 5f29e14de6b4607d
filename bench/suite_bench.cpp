// How close the suite comes to the cost of the tool runs alone. Interleaved,
// round after round, it times as whole processes:
//   - `golden_live --list` (start-up);
//   - the floor: the same fifteen `lark live ...` runs the suite makes, with
//     the same arguments, working directories and environment, started with
//     posix_spawn and drained with poll, one and two at a time, with no
//     sandbox and no checks;
//   - the design floor: the same runs as the suite's design makes them, each
//     on a thread of its own and drained by two reader threads, first in its
//     recorded home, then also in a fresh copy of its home made and removed
//     around it as a sandbox is, one and two at a time;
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

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>  // std::ref
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>  // std::exchange
#include <vector>

#include "tests/golden_live/unique_fd.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using golden_live::UniqueFd;

// Set only in the stand-in role: where to record, and the real tool.
constexpr const char* kRecordDirVariable = "SUITE_BENCH_RECORD_DIR";
constexpr const char* kRealToolVariable = "SUITE_BENCH_TOOL";
constexpr std::string_view kHomeVariables[] = {"HOME", "USERPROFILE", "QZT_HOME"};
constexpr int kDefaultRounds = 21;

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "suite_bench: %s\n", message.c_str());
  std::exit(1);
}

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

// The environment as NAME=VALUE texts, with `changes` laid over it (an empty
// value removes the variable).
std::vector<std::string> environment_with(
    const std::vector<std::pair<std::string, std::string>>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    if (std::none_of(changes.begin(), changes.end(),
                     [&](const auto& c) { return c.first == name; }))
      entries.emplace_back(text);
  }
  for (const auto& [name, value] : changes)
    if (!value.empty()) entries.push_back(name + "=" + value);
  return entries;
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

  std::vector<std::string> arguments(argv, argv + argc);
  arguments[0] = tool;
  std::vector<std::string> environment =
      environment_with({{kRecordDirVariable, ""}, {kRealToolVariable, ""}, {"LARK_BINARY", tool}});
  std::vector<char*> argv_out = pointers_to(arguments);
  std::vector<char*> envp = pointers_to(environment);
  ::execve(tool.c_str(), argv_out.data(), envp.data());
  die("cannot run " + tool + ": " + std::strerror(errno));
}

// One process to start: its arguments, its whole environment and its working
// directory; `capture` drains its output through pipes as the suite does.
struct Job {
  std::vector<std::string> argv;
  std::vector<std::string> env;
  std::string cwd = {};   // empty: this program's
  std::string home = {};  // the recorded home, copied afresh by the design floor
  bool capture = false;
  std::string* output = nullptr;  // standard output kept here when given
  bool must_pass = true;          // exit status 0, or the benchmark stops
};

struct Running {
  pid_t pid = 0;
  UniqueFd pidfd;
  UniqueFd out;
  UniqueFd err;
  std::string* output = nullptr;
  bool must_pass = true;
  bool exited = false;
};

UniqueFd open_pipe(UniqueFd& write_end) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) die("pipe2 failed");
  write_end = UniqueFd(fds[1]);
  return UniqueFd(fds[0]);
}

Running start(Job& job, int null_fd) {
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  Running child;
  UniqueFd out_write;
  UniqueFd err_write;
  ::posix_spawn_file_actions_adddup2(&actions, null_fd, 0);
  if (job.capture || job.output) {
    child.out = open_pipe(out_write);
    child.err = open_pipe(err_write);
    ::posix_spawn_file_actions_adddup2(&actions, out_write.get(), 1);
    ::posix_spawn_file_actions_adddup2(&actions, err_write.get(), 2);
  } else {
    ::posix_spawn_file_actions_adddup2(&actions, null_fd, 1);
    ::posix_spawn_file_actions_adddup2(&actions, null_fd, 2);
  }
  if (!job.cwd.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, job.cwd.c_str());
  std::vector<char*> argv = pointers_to(job.argv);
  std::vector<char*> envp = pointers_to(job.env);
  const int rc = ::posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) die("cannot start " + job.argv[0] + ": " + std::strerror(rc));
  child.pidfd = UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, child.pid, 0)));
  if (!child.pidfd.valid()) die("pidfd_open failed");
  child.output = job.output;
  child.must_pass = job.must_pass;
  return child;
}

bool finished(const Running& child) {
  return child.exited && !child.out.valid() && !child.err.valid();
}

// Runs `jobs` at most `at_once` at a time, draining every pipe with poll;
// stops the benchmark when a process that must pass does not exit with 0.
void run_jobs(std::vector<Job>& jobs, std::size_t at_once, int null_fd) {
  std::vector<Running> running;
  std::size_t next = 0;
  char buffer[65536];
  while (next < jobs.size() || !running.empty()) {
    while (running.size() < at_once && next < jobs.size())
      running.push_back(start(jobs[next++], null_fd));
    std::vector<pollfd> entries;
    std::vector<UniqueFd*> owners;
    std::vector<Running*> children;
    for (Running& child : running) {
      for (UniqueFd* fd : {&child.pidfd, &child.out, &child.err}) {
        if (!fd->valid()) continue;
        entries.push_back({fd->get(), POLLIN, 0});
        owners.push_back(fd);
        children.push_back(&child);
      }
    }
    if (::poll(entries.data(), entries.size(), -1) < 0) {
      if (errno == EINTR) continue;
      die("poll failed");
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].revents == 0) continue;
      Running& child = *children[i];
      if (owners[i] == &child.pidfd) {
        int status = 0;
        while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (child.must_pass && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
          die("a run ended with status " + std::to_string(status));
        child.exited = true;
        child.pidfd.reset();
        continue;
      }
      const ssize_t count = ::read(owners[i]->get(), buffer, sizeof buffer);
      if (count > 0 && child.output && owners[i] == &child.out) child.output->append(buffer, count);
      if (count == 0 || (count < 0 && errno != EINTR)) owners[i]->reset();
    }
    std::erase_if(running, finished);
  }
}

void drain(UniqueFd& fd) {
  char buffer[32768];
  std::string bytes;
  for (;;) {
    const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
    if (count > 0) bytes.append(buffer, static_cast<std::size_t>(count));
    if (count == 0 || (count < 0 && errno != EINTR)) break;
  }
  fd.reset();
}

// How much of the suite's design a run of the design floor follows.
enum class Design {
  none,              // the floor: one thread polls every pipe
  threads,           // a thread per run, a reader thread per output pipe
  threads_and_home,  // and a fresh copy of the home, removed afterwards
};

// One run as the suite's design makes it, on the calling thread, with each
// output pipe drained by a reader thread of its own; with a fresh home, in a
// copy of its recorded home made in the system temporary directory and
// removed afterwards.
void run_designed(Job job, Design design, int null_fd) {
  std::string home;
  if (design == Design::threads_and_home) {
    home = (fs::temp_directory_path() / "suite_bench_home.XXXXXX").string();
    if (!::mkdtemp(home.data())) die("mkdtemp failed");
    fs::copy(job.home, home, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    replace_all(job.cwd, job.home, home);
    for (std::string& entry : job.env) replace_all(entry, job.home, home);
  }
  Running child = start(job, null_fd);
  std::thread out_reader(drain, std::ref(child.out));
  std::thread err_reader(drain, std::ref(child.err));
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  out_reader.join();
  err_reader.join();
  if (!home.empty()) fs::remove_all(home);
}

// Runs `jobs` at most `at_once` at a time, each on a new thread that is
// joined as soon as it is done, as the suite runs its cases.
void run_jobs_as_designed(const std::vector<Job>& jobs, std::size_t at_once, Design design,
                          int null_fd) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::size_t> done;
  std::vector<std::thread> threads(jobs.size());
  std::size_t next = 0;
  std::size_t running = 0;
  std::unique_lock lock(mutex);
  while (next < jobs.size() || running > 0) {
    while (running < at_once && next < jobs.size()) {
      const std::size_t index = next++;
      threads[index] = std::thread([&, index] {
        run_designed(jobs[index], design, null_fd);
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
  std::vector<Job> jobs;
  std::size_t at_once = 1;
  Design design = Design::none;
  std::vector<double> wall_ms = {};
  std::vector<double> cpu_ms = {};

  void run_once(int null_fd) {
    const double cpu_before = cpu_ms_of(RUSAGE_CHILDREN) + cpu_ms_of(RUSAGE_SELF);
    const auto started = std::chrono::steady_clock::now();
    if (design != Design::none) {
      run_jobs_as_designed(jobs, at_once, design, null_fd);
    } else {
      run_jobs(jobs, at_once, null_fd);
    }
    const std::chrono::duration<double, std::milli> wall =
        std::chrono::steady_clock::now() - started;
    wall_ms.push_back(wall.count());
    cpu_ms.push_back(cpu_ms_of(RUSAGE_CHILDREN) + cpu_ms_of(RUSAGE_SELF) - cpu_before);
  }
};

// The fifteen runs the suite made, read back from `record_dir`, each in its
// own copy of the home the suite had prepared for it.
std::vector<Job> recorded_runs(const fs::path& record_dir, const std::string& tool,
                               const std::vector<std::pair<std::string, std::string>>& base_env) {
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(record_dir)) folders.push_back(entry.path());
  std::sort(folders.begin(), folders.end());  // in the order the suite ran them
  std::vector<Job> jobs;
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
    Job job;
    job.home = new_home;
    job.capture = true;
    job.must_pass = false;  // no checks: several cases expect the tool to fail
    job.cwd = moved(fields.at(1));
    std::vector<std::pair<std::string, std::string>> env = base_env;
    for (std::size_t i = 0; i < std::size(kHomeVariables); ++i)
      env.emplace_back(std::string(kHomeVariables[i]), moved(fields.at(2 + i)));
    job.env = environment_with(env);
    job.argv = {tool};
    job.argv.insert(job.argv.end(), fields.begin() + 5, fields.end());
    jobs.push_back(std::move(job));
  }
  return jobs;
}

void print_text(const std::vector<Variant>& variants, std::size_t cases, int rounds) {
  std::printf("suite against floor, %zu cases, %d interleaved rounds; medians\n", cases, rounds);
  std::printf("  %-34s %9s %9s\n", "", "wall ms", "cpu ms");
  for (const Variant& v : variants)
    std::printf("  %-34s %9.2f %9.2f\n", v.label.c_str(), median(v.wall_ms), median(v.cpu_ms));
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv(kRecordDirVariable)) record_and_run_tool(argc, argv);
  std::string suite = GOLDEN_LIVE_SUITE;
  std::string tool = GOLDEN_LIVE_TOOL;
  int rounds = kDefaultRounds;
  bool json = false;
  std::string only;  // one variant alone, to profile it
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--json") {
      json = true;
    } else if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--suite" && i + 1 < argc) {
      suite = argv[++i];
    } else if (arg == "--tool" && i + 1 < argc) {
      tool = argv[++i];
    } else if (arg == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: suite_bench [--json] [--rounds N] [--suite PATH] [--tool PATH] "
                   "[--only VARIANT]\n");
      return 2;
    }
  }
  const UniqueFd null_fd(::open("/dev/null", O_RDWR | O_CLOEXEC));
  char pattern[] = "/tmp/suite_bench.XXXXXX";
  if (!::mkdtemp(pattern)) die("mkdtemp failed");
  const fs::path work = pattern;
  const std::vector<std::pair<std::string, std::string>> base_env = {{"LARK_BINARY", tool}};
  const std::vector<std::string> suite_env = environment_with(base_env);

  // Once, with one worker: record the runs the cases make.
  std::vector<Job> recording{
      {.argv = {suite, "--test-threads", "1"},
       .env = environment_with({{"LARK_BINARY", fs::canonical("/proc/self/exe").string()},
                                {kRecordDirVariable, (work / "runs").string()},
                                {kRealToolVariable, tool}})}};
  run_jobs(recording, 1, null_fd.get());
  std::vector<Job> floor = recorded_runs(work / "runs", tool, base_env);

  std::string listing;
  std::vector<Job> list{{.argv = {suite, "--list"}, .env = suite_env, .output = &listing}};
  run_jobs(list, 1, null_fd.get());
  std::vector<Job> per_case;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    if (!line.ends_with(": test")) continue;
    per_case.push_back(
        {.argv = {suite, "--exact", line.substr(0, line.size() - 6)}, .env = suite_env});
  }
  const std::size_t cases = floor.size();
  if (cases == 0 || per_case.size() != cases)
    die("the suite listed " + std::to_string(per_case.size()) + " cases but ran the tool " +
        std::to_string(cases) + " times");

  const auto whole_suite = [&](const char* workers) {
    return std::vector<Job>{{.argv = {suite, "--test-threads", workers}, .env = suite_env}};
  };
  std::vector<Variant> variants;
  variants.push_back({"startup", "start-up (--list)", list, 1});
  variants.back().jobs[0].output = nullptr;
  variants.push_back({"floor_1", "floor, 1 at a time", floor, 1});
  variants.push_back({"floor_2", "floor, 2 at a time", floor, 2});
  variants.push_back({"threads_1", "floor + threads, 1 at a time", floor, 1, Design::threads});
  variants.push_back({"threads_2", "floor + threads, 2 at a time", floor, 2, Design::threads});
  variants.push_back(
      {"designed_1", "design floor, 1 at a time", floor, 1, Design::threads_and_home});
  variants.push_back(
      {"designed_2", "design floor, 2 at a time", floor, 2, Design::threads_and_home});
  variants.push_back({"suite_1", "suite, 1 worker", whole_suite("1"), 1});
  variants.push_back({"suite_2", "suite, 2 workers", whole_suite("2"), 1});
  variants.push_back({"per_process_2", "process per case, 2 at a time", per_case, 2});

  if (!only.empty()) {
    std::erase_if(variants, [&](const Variant& v) { return v.key != only; });
    if (variants.empty()) die("no variant named " + only);
  }
  // One warm-up round, then the counted ones; each round starts with another
  // variant so none always follows the same one.
  for (int round = -1; round < rounds; ++round) {
    for (std::size_t i = 0; i < variants.size(); ++i) {
      Variant& variant =
          variants[(i + static_cast<std::size_t>(std::max(round, 0))) % variants.size()];
      variant.run_once(null_fd.get());
      if (round < 0) {
        variant.wall_ms.clear();
        variant.cpu_ms.clear();
      }
    }
  }
  fs::remove_all(work);
  if (!only.empty()) {
    print_text(variants, cases, rounds);
    return 0;
  }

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
  // The overhead per case in parts, with 1 and 2 at a time: the design's
  // threads, its sandboxes, the suite's start-up (shared by its cases) and
  // what is left, the suite's own.
  struct Parts {
    double threads, sandbox, startup, own;
  };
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
    return 0;
  }
  print_text(variants, cases, rounds);
  std::printf("overhead per case, (suite - floor) / %zu: %.0f us with 1 worker, %.0f us with 2\n",
              cases, overhead_1, overhead_2);
  std::printf("  threads, ((floor + threads) - floor) / %zu:          %5.0f us, %5.0f us\n", cases,
              parts_1.threads, parts_2.threads);
  std::printf("  sandboxes, (design floor - (floor + threads)) / %zu:  %5.0f us, %5.0f us\n", cases,
              parts_1.sandbox, parts_2.sandbox);
  std::printf("  start-up, start-up / %zu:                            %5.0f us\n", cases,
              parts_1.startup);
  std::printf("  the suite's own, the rest:                           %5.0f us, %5.0f us\n",
              parts_1.own, parts_2.own);
  std::printf("suite / floor: %.2f with 1 worker, %.2f with 2\n", ratio_1, ratio_2);
  std::printf("process per case / suite, 2 at a time: %.2f\n", per_process);
  return 0;
}
