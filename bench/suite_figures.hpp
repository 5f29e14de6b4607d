#pragma once
/// What suite_bench prints from its timed variants (timed_variants.hpp): the
/// medians, the suite's overhead per case in its parts, and the ratios the
/// suite's cost targets are stated in, for the suite and for a baseline
/// build timed beside it (its variants' keys start with "baseline_").

#include <cstddef>
#include <string>
#include <vector>

#include "bench/timed_variants.hpp"

namespace bench {

/// One finished benchmark run.
struct Run {
  const std::vector<Variant>& variants;
  std::size_t cases;
  int rounds;
  long crowd;     // idle processes made for the crowded variants
  bool on_tmpfs;  // where the runs wrote
};

/// The medians of every variant timed, as a table.
void print_medians(const Run& run);

/// The medians, the overhead per case in parts and the targets' ratios, for
/// the suite and, when `baseline` names one, for that build.
void print_table(const Run& run, const std::string& baseline);

/// The same as one JSON object.
void print_json(const Run& run, bool with_baseline);

}  // namespace bench
