#pragma once
/// The runner's entry: parse, select, run, report, and end the process.

#include <span>
#include <string>
#include <vector>

#include "runner/case.hpp"

namespace runner {

/// The runner's whole job. Returns only when the process should exit with
/// status 0; otherwise ends the process with status 101 itself.
void runner_main(const std::vector<std::string>& arguments,
                 std::span<const CaseDescriptor> registry);

}  // namespace runner
