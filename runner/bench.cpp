/*
 * Times a batch by growing its iteration count until one call runs long enough, then samples at
 * that fixed count and reduces the per-iteration times to summary figures.
 */
#include "runner/bench.hpp"

#include <algorithm>
#include <numeric>

namespace runner {
namespace {

constexpr int kSamples = 50;
// A batch long enough for the clock's resolution not to matter.
constexpr std::chrono::microseconds kMinBatch{1000};
constexpr std::uint64_t kMaxIterations = std::uint64_t{1} << 32;

}  // namespace

void Bencher::measure(const Batch& batch) {
  // At 300 microseconds an iteration, the count goes 1, 2, 4 and stays at 4; the cap ends the
  // search for a batch that never reaches the minimum.
  std::uint64_t iterations = 1;
  while (iterations < kMaxIterations && batch(iterations) < kMinBatch) iterations *= 2;
  std::vector<double> samples;
  samples.reserve(kSamples);
  for (int i = 0; i < kSamples; ++i) {
    samples.push_back(static_cast<double>(batch(iterations).count()) /
                      static_cast<double>(iterations));
  }
  samples_ = summarize_samples(std::move(samples), bytes);
}

BenchSamples summarize_samples(std::vector<double> per_iteration_ns, std::uint64_t bytes) {
  BenchSamples figures;
  if (per_iteration_ns.empty()) return figures;
  // The median and the extremes below both rely on this order.
  std::sort(per_iteration_ns.begin(), per_iteration_ns.end());
  const std::size_t n = per_iteration_ns.size();
  figures.median_ns = n % 2 == 1 ? per_iteration_ns[n / 2]
                                 : (per_iteration_ns[n / 2 - 1] + per_iteration_ns[n / 2]) / 2;
  // The full range, not a standard deviation: 2, 3 and 7 give 5.
  figures.deviation_ns = per_iteration_ns.back() - per_iteration_ns.front();
  figures.sum_ns = std::accumulate(per_iteration_ns.begin(), per_iteration_ns.end(), 0.0);
  // A zero median would divide by zero; 1048576 bytes in 1000000 ns give 1000.
  if (bytes != 0 && figures.median_ns > 0) {
    figures.mib_per_second =
        static_cast<double>(bytes) * 1e9 / figures.median_ns / (1024.0 * 1024.0);
  }
  return figures;
}

}  // namespace runner
