#pragma once
/// A registry of two cases, one that passes and one whose check fails, for
/// the tests of the entry and of the console run, with the worker-count
/// setting they refuse.

#include <string>
#include <string_view>
#include <vector>

#include "runner/case.hpp"
#include "runner/check.hpp"
#include "runner/settings.hpp"

namespace runner::testing {

inline CaseOutcome passing() {
  return CaseOutcome::pass();
}
inline void failing_body() {
  check(false, "broken on purpose");
}

inline CaseDescriptor make_case(std::string_view name, CaseEntry run) {
  CaseDescriptor descriptor;
  descriptor.name = name;
  descriptor.run = run;
  return descriptor;
}

inline const std::vector<CaseDescriptor> kPassFailRegistry = {
    make_case("a_pass", &passing), make_case("b_fail", &detail::run_body<&failing_body>)};

// Runs with the worker-count setting `value` in place of the environment.
inline ScopedProcessSettings worker_count_setting(const std::string& value) {
  return ScopedProcessSettings(fixed_settings({{"RUNNER_THREADS", value}}));
}

}  // namespace runner::testing
