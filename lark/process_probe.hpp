#pragma once
/// Whether a process is running, and this process's own id: the questions
/// the tool asks the system about processes, behind a seam so tests can
/// answer the first. process_probe_posix.cpp and process_probe_win32.cpp
/// ask the system.

namespace lark {

/// Answers whether the process with id `pid` (> 0) is running.
using ProcessProbe = bool (*)(long pid);

/// Asks the system: the process exists when a null signal could be sent to it
/// or was refused for lack of permission only (on Windows: when it can be
/// opened and has not ended, or opening it was refused for lack of
/// permission only).
bool process_is_running(long pid);

/// The id of this process.
long this_process_id();

}  // namespace lark
