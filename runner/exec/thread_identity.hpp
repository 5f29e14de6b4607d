#pragma once
/// How the operating system knows the calling thread, for failure reports.

namespace runner {

/// The calling thread's id as the operating system shows it (a Linux tid,
/// a Windows thread id).
long os_thread_id();

/// Whether the calling thread is the process's first thread.
bool is_main_thread();

}  // namespace runner
