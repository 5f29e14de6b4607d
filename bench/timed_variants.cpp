/*
 * Times each variant as a whole and keeps one wall and one CPU sample per counted round, from
 * which the medians are taken. The rounds rotate the starting variant and swap the order of the
 * two groups, so that no variant keeps a favoured place.
 */
#include "bench/timed_variants.hpp"

#include <sys/resource.h>  // getrusage

#include <algorithm>
#include <chrono>
#include <optional>

#include "bench/crowd.hpp"

namespace bench {
namespace {

double cpu_ms_of(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Runs each of `group` once, starting at `first`.
void run_group(const std::vector<Variant*>& group, std::size_t first, bool counted) {
  for (std::size_t i = 0; i < group.size(); ++i) {
    // With three variants and `first` 1 the order is 1, 2, 0.
    Variant& variant = *group[(first + i) % group.size()];
    variant.run_once();
    // `run_once` has just appended one sample to each list, so dropping the last removes exactly
    // the warm-up's.
    if (!counted) {
      variant.wall_ms.pop_back();
      variant.cpu_ms.pop_back();
    }
  }
}

}  // namespace

void Variant::run_once() {
  // RUSAGE_CHILDREN covers only children already waited for, so `run` must reap its own for their
  // time to count.
  const double cpu_before = cpu_ms_of(RUSAGE_CHILDREN) + cpu_ms_of(RUSAGE_SELF);
  const auto started = std::chrono::steady_clock::now();
  run();
  const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - started;
  wall_ms.push_back(wall.count());
  cpu_ms.push_back(cpu_ms_of(RUSAGE_CHILDREN) + cpu_ms_of(RUSAGE_SELF) - cpu_before);
}

double Variant::median_wall() const {
  return median(wall_ms);
}

double Variant::median_cpu() const {
  return median(cpu_ms);
}

void run_interleaved(std::vector<Variant>& variants, int rounds, const CrowdSpec& crowd) {
  std::vector<Variant*> alone;
  std::vector<Variant*> crowded;
  for (Variant& variant : variants) (variant.crowded ? crowded : alone).push_back(&variant);
  for (int round = -1; round < rounds; ++round) {
    const auto first = static_cast<std::size_t>(std::max(round, 0));
    const bool counted = round >= 0;
    const auto run_crowded = [&] {
      if (crowded.empty()) return;
      const IdleCrowd there(crowd.program, crowd.count);
      run_group(crowded, first, counted);
    };
    // The warm-up round is odd too, as -1 % 2 is -1 in C++.
    if (round % 2 != 0) run_crowded();
    run_group(alone, first, counted);
    if (round % 2 == 0) run_crowded();
  }
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  // An even count takes the mean of the middle two: 1, 2, 4, 10 gives 3.
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace bench
