/*
 * Tests the figures on small hand-made sample lists, then the driver in its two modes, told apart
 * by how often the body ran and whether figures were kept.
 */
#include "runner/bench.hpp"

#include <gtest/gtest.h>

namespace runner {
namespace {

TEST(BenchSamples, MedianSpreadSumAndThroughput) {
  const BenchSamples odd = summarize_samples({30, 10, 20}, 0);
  EXPECT_DOUBLE_EQ(odd.median_ns, 20);
  EXPECT_DOUBLE_EQ(odd.deviation_ns, 20);
  EXPECT_DOUBLE_EQ(odd.sum_ns, 60);
  EXPECT_DOUBLE_EQ(odd.mib_per_second, 0);

  // An even count takes the mean of the two middle values once ordered, (20 + 30) / 2 = 25; the
  // spread is 40 - 10 = 30.
  const BenchSamples even = summarize_samples({40, 10, 20, 30}, 1024 * 1024);
  EXPECT_DOUBLE_EQ(even.median_ns, 25);
  EXPECT_DOUBLE_EQ(even.deviation_ns, 30);
  // One MiB every 25 ns.
  EXPECT_DOUBLE_EQ(even.mib_per_second, 1e9 / 25);

  // With no samples the throughput stays 0 although a byte count is given.
  const BenchSamples none = summarize_samples({}, 10);
  EXPECT_DOUBLE_EQ(none.median_ns, 0);
  EXPECT_DOUBLE_EQ(none.mib_per_second, 0);
}

TEST(Bencher, OnceModeCallsTheBodyOnceAndMeasuresNothing) {
  int calls = 0;
  Bencher bencher(Bencher::Mode::once);
  bencher.iter([&] { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(bencher.samples().has_value());
}

TEST(Bencher, MeasureModeRepeatsTheBodyAndKeepsFigures) {
  long calls = 0;
  Bencher bencher(Bencher::Mode::measure);
  bencher.bytes = 64;
  // Returning the count takes the non-void branch of `run_once`, through `black_box`.
  bencher.iter([&] { return ++calls; });
  ASSERT_TRUE(bencher.samples().has_value());
  EXPECT_GT(calls, 50);  // at least one iteration per sample
  EXPECT_GT(bencher.samples()->median_ns, 0);
  EXPECT_GT(bencher.samples()->mib_per_second, 0);
  EXPECT_GE(bencher.samples()->sum_ns, bencher.samples()->median_ns);
}

}  // namespace
}  // namespace runner
