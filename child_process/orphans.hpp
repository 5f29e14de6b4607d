#pragma once
/// Processes that escape a child's process group. A child that double-forks
/// a daemon into a session of its own (`setsid`) leaves a process the group
/// kill cannot reach. Made a child subreaper, this process adopts such an
/// orphan once its parent is gone (instead of init), and can end it with
/// `end_every_child` when nothing it started should live on. This header is
/// the seam; orphans_linux.cpp holds the Linux system calls. Windows needs
/// none of it (orphans_win32.cpp): a child's job object holds every process
/// it starts, however far they move away, and ends them with the job.
///
/// Out of reach still: a process handed to a service manager
/// (`systemd-run`) or running as another user, one below another subreaper,
/// and all of them when this process is killed with SIGKILL or crashes.

#include <system_error>

namespace child_process {

/// Makes this process a child subreaper (Linux 3.4 and later). The system's
/// error where it refuses or has no such thing (on Windows
/// ERROR_NOT_SUPPORTED).
[[nodiscard]] std::error_code become_subreaper();

/// Kills (SIGKILL) every child of this process, adopted or not, and what
/// each leaves behind in turn, and reaps them; gives up after two seconds.
/// For the end of a run, when no child is waited for any more. Its cost is
/// this process's own children: it reads the kernel's list of each of its
/// threads, and every process on the machine only where the kernel keeps no
/// such lists. In a process that never started a child (`start_child` is
/// the one way this project starts one) nothing can have been adopted, and
/// it does nothing at all.
void end_every_child();

}  // namespace child_process
