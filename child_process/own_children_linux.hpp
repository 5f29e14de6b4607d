#pragma once
/// The children of this process, adopted ones included, as Linux tells
/// them: what `end_every_child` (orphans.hpp) ends. Two ways, cheap first.

#include <sys/types.h>  // pid_t

#include <optional>
#include <vector>

namespace child_process::detail {

/// From the kernel's per-thread lists (/proc/self/task/<tid>/children): a
/// child is listed under the thread that started it, an adopted orphan
/// under the thread it was handed to, so every thread's list is read. Reads
/// this process's own entries only. None where the kernel keeps no such
/// lists (built without CONFIG_PROC_CHILDREN).
std::optional<std::vector<pid_t>> children_from_thread_lists();

/// From the parent field of every process's /proc/<pid>/stat: reads every
/// process on the machine, so only where the lists above do not exist.
std::vector<pid_t> children_from_process_table();

}  // namespace child_process::detail
