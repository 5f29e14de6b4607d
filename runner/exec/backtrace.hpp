#pragma once
/// The calling thread's stack, for a failure report when backtraces are
/// asked for.

#include <string>

namespace runner {

/// "stack backtrace:" and one line per frame, innermost first:
/// "  <n>: <where>", where names the frame as the platform can (a symbol
/// and offset, or a module and offset).
std::string backtrace_text();

}  // namespace runner
