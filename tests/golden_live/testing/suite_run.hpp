#pragma once
/// The one way the tests run the golden_live executable the build made: in
/// one environment, and with a temporary directory of its own that no
/// sandbox may outlive.
///
/// The environment is the test process's own with every setting the runner
/// and the suite read taken out (runner/settings.hpp, suite_settings.hpp: the
/// RUNNER_, GOLDEN_LIVE_ and TEST_ families, the test driver's files and
/// filter, LARK_BINARY, CI), so a developer's or a CI job's settings never
/// reach the suite unseen. Then every variable the platform takes the
/// temporary directory from names the run's own (TMPDIR; TMP and TEMP on
/// Windows), and the test's settings are laid over it.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace golden_live::test_support {

/// Environment variables as NAME and value.
using Settings = std::vector<std::pair<std::string, std::string>>;

/// How a run differs from the plain one.
struct SuiteOptions {
  /// Another copy of the suite; empty: the one the build made.
  std::filesystem::path suite = {};
  /// A program that runs the suite, given its own arguments, then the
  /// suite's path and the suite's arguments (`/bin/bash -c 'script'` gets
  /// the suite as $0 and its arguments as "$@"); empty: the suite itself.
  std::vector<std::string> wrapper = {};
  /// The run is ended when it has not ended this long after its start.
  std::chrono::milliseconds time_limit{std::chrono::seconds(120)};
};

/// How the run ended and what it printed.
struct SuiteRun {
  int wait_status = -1;
  std::int32_t exit = -1;          // -1 when a signal ended it
  std::string output;              // standard output: the report
  std::string errors;              // standard error
  std::filesystem::path temp_dir;  // the run's temporary directory, removed by now

  /// Both streams, standard output first.
  std::string printed() const { return output + errors; }
};

/// Runs the suite with `arguments` and `settings` as described above. The
/// test fails when the suite cannot be started, runs past the time limit,
/// or leaves anything in its temporary directory.
SuiteRun run_suite(const std::vector<std::string>& arguments, const Settings& settings = {},
                   const SuiteOptions& options = {});

}  // namespace golden_live::test_support
