#pragma once
/// Timing whole runs of several variants side by side: round after round,
/// interleaved, so that a machine whose speed drifts moves all of them
/// alike; medians of wall and CPU time.

#include <functional>
#include <string>
#include <vector>

namespace bench {

/// One thing timed as a whole.
struct Variant {
  std::string key;
  std::string label;
  std::function<void()> run;
  /// Timed while an idle crowd of processes is on the machine.
  bool crowded = false;
  std::vector<double> wall_ms = {};
  std::vector<double> cpu_ms = {};  // this process's and its children's

  void run_once();
  double median_wall() const;
  double median_cpu() const;
};

/// Where the crowd for the crowded variants comes from: `count` processes
/// of the `idle_crowd` program at `program`.
struct CrowdSpec {
  std::string program;
  long count = 0;
};

/// One warm-up round, then `rounds` counted ones. Each round times the
/// variants without a crowd, then, with a crowd made for them, the crowded
/// ones (the other way round every second round); within its group each
/// round starts with another variant.
void run_interleaved(std::vector<Variant>& variants, int rounds, const CrowdSpec& crowd);

double median(std::vector<double> values);

}  // namespace bench
