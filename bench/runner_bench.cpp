// What the runner itself costs per case: a registry of 10,000 trivial cases
// run in-process through the console run, with 1 and 2 workers, the report
// going to /dev/null. Prints the median wall-clock cost per case of 5 runs,
// the median CPU time per case (less disturbed by other load on the
// machine), and the peak resident set size.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/case.hpp"
#include "runner/cli/options.hpp"
#include "runner/exec/console_run.hpp"
#include "runner/report/terminal.hpp"

namespace {

constexpr std::size_t kCases = 10'000;
constexpr int kRuns = 5;

runner::CaseOutcome trivial() {
  return runner::CaseOutcome::pass();
}

// Descriptors name their cases by view: the names live as long as the registry.
struct SyntheticRegistry {
  std::vector<std::string> names;
  std::vector<runner::CaseDescriptor> cases;

  explicit SyntheticRegistry(std::size_t count) {
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      char name[48];
      std::snprintf(name, sizeof name, "synthetic_case_%05zu", i);
      names.emplace_back(name);
    }
    for (const std::string& name : names) {
      runner::CaseDescriptor descriptor;
      descriptor.name = name;
      descriptor.run = &trivial;
      descriptor.source_path = "bench/runner_bench.cpp";
      cases.push_back(descriptor);
    }
  }
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// User plus system time of the whole process so far.
double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

}  // namespace

int main() {
  const SyntheticRegistry registry(kCases);
  std::FILE* sink = std::fopen("/dev/null", "w");
  if (sink == nullptr) return 1;
  std::printf("runner cost per case, %zu trivial cases, median of %d runs\n", kCases, kRuns);
  for (std::size_t workers : {1u, 2u}) {
    runner::RunOptions options;
    options.worker_threads = workers;
    options.color = runner::ColorChoice::never;
    std::vector<double> per_case_us;
    std::vector<double> cpu_per_case_us;
    for (int run = 0; run < kRuns; ++run) {
      runner::ConsoleOutput output(sink);
      const double cpu_start = cpu_seconds();
      const auto start = std::chrono::steady_clock::now();
      const runner::RunStatus status = runner::run_console(options, registry.cases, output);
      const std::chrono::duration<double, std::micro> elapsed =
          std::chrono::steady_clock::now() - start;
      if (!status.succeeded) {
        std::fprintf(stderr, "the synthetic run failed\n");
        return 1;
      }
      per_case_us.push_back(elapsed.count() / static_cast<double>(kCases));
      cpu_per_case_us.push_back((cpu_seconds() - cpu_start) * 1e6 / static_cast<double>(kCases));
    }
    std::printf("  %zu worker%s: %.2f us per case (runs:", workers, workers == 1 ? " " : "s",
                median(per_case_us));
    for (double value : per_case_us) std::printf(" %.2f", value);
    std::printf("), %.2f us CPU per case\n", median(cpu_per_case_us));
  }
  std::printf("peak RSS: %.1f MiB\n", peak_rss_mib());
  std::fclose(sink);
  return 0;
}
