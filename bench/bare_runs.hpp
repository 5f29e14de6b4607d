#pragma once
/// The floor both benchmarks measure against: children started by the
/// project's one `child_process::start_child`, and every output pipe drained
/// by the calling thread with poll. No reader threads, no sandbox, no checks.

#include <cstddef>
#include <string>
#include <vector>

#include "child_process/child.hpp"

namespace bench {

/// One child to run, and what came of it.
struct BareRun {
  child_process::ChildSpec spec;
  /// Standard output is kept here when given (and piped), else only counted.
  std::string* output = nullptr;
  /// Anything but exit status 0 stops the benchmark.
  bool must_pass = true;

  // Filled in by `run_bare`.
  unsigned long long output_bytes = 0;
  int wait_status = 0;
  long peak_memory_kib = 0;
};

/// Runs `runs` at most `at_once` at a time, each to its end, and fills in
/// their outcomes. Stops the benchmark (status 1, a line on standard error)
/// when a child cannot be started or one that must pass does not.
void run_bare(std::vector<BareRun>& runs, std::size_t at_once);

/// Says what went wrong on standard error, prefixed with the benchmark's
/// name, and ends the process with status 1.
[[noreturn]] void die(const std::string& message);

}  // namespace bench
