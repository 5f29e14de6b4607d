#pragma once
// How a process that called std::abort ends, as test_support::ChildResult
// words it.

#include <string>

namespace runner::test {

/// "killed by signal 6" (SIGABRT); on Windows the C runtime's exit status 3.
std::string abort_ending();

}  // namespace runner::test
