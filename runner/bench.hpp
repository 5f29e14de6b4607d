#pragma once
/// The driver a benchmark entry receives.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace runner {

/// A benchmark's per-iteration figures.
struct BenchSamples {
  double median_ns = 0;       // median of the per-iteration nanoseconds
  double deviation_ns = 0;    // their maximum minus their minimum
  double sum_ns = 0;          // their sum
  double mib_per_second = 0;  // 0 when the benchmark gave no byte count
};

/// Keeps the compiler from dropping a computation whose result is unused.
template <class T>
inline void black_box(T&& value) {
  asm volatile("" : : "g"(&value) : "memory");
}

class Bencher {
 public:
  /// `once`: outside benchmark mode a benchmark runs as a plain case, its body
  /// called a single time. `measure`: the body is timed over many iterations.
  enum class Mode { once, measure };

  explicit Bencher(Mode mode) : mode_(mode) {}

  /// Bytes one iteration processes; gives the throughput when not 0.
  std::uint64_t bytes = 0;

  /// Runs `body` as the benchmark's measured iteration.
  template <class Body>
  void iter(Body&& body) {
    if (mode_ == Mode::once) {
      run_once(body);
      return;
    }
    measure([&](std::uint64_t iterations) {
      const auto start = std::chrono::steady_clock::now();
      for (std::uint64_t i = 0; i < iterations; ++i) run_once(body);
      return std::chrono::steady_clock::now() - start;
    });
  }

  /// The figures of the last `iter` in measuring mode; empty before.
  const std::optional<BenchSamples>& samples() const { return samples_; }

 private:
  template <class Body>
  static void run_once(Body& body) {
    if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
      body();
    } else {
      black_box(body());
    }
  }

  using Batch = std::function<std::chrono::nanoseconds(std::uint64_t iterations)>;
  void measure(const Batch& batch);

  Mode mode_;
  std::optional<BenchSamples> samples_;
};

/// The figures of per-iteration samples in nanoseconds: median, maximum minus
/// minimum, sum, and MiB/s for `bytes` per iteration (0 when `bytes` is 0).
BenchSamples summarize_samples(std::vector<double> per_iteration_ns, std::uint64_t bytes);

}  // namespace runner
