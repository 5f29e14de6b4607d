#pragma once
/// How a run of the tool ended when it has no exit code of its own. The
/// system calls are in run_ending_posix.cpp and run_ending_win32.cpp.

#include <optional>
#include <string>

namespace golden_live {

/// "signal 9 (SIGKILL)" when the wait status of a run (`RunResult`) says a
/// signal killed the process; nothing when it exited with a code. Windows has
/// no signals: every process ends with an exit code there, so nothing.
std::optional<std::string> killing_signal(int wait_status);

}  // namespace golden_live
