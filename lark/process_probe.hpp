#pragma once
/// Whether a process is running: the one question the tool asks the system
/// about other processes, behind a seam so tests can answer it.

namespace lark {

/// Answers whether the process with id `pid` (> 0) is running.
using ProcessProbe = bool (*)(long pid);

/// Asks the system: the process exists when a null signal could be sent to it
/// or was refused for lack of permission only.
bool process_is_running(long pid);

}  // namespace lark
