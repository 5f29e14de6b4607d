#pragma once
/// The memory fault of the fatal-hook fixture, the way each system delivers
/// one to a process that has not handled it.

namespace runner::testing {

/// Makes the system end a faulting process without a crash report of its
/// own, so that standard output holds only what the hook wrote. Call it
/// before the hook is installed: the hook hands the fault on to it. (Wine's
/// debugger writes its report to the process's standard output.)
void end_faults_quietly();

/// Ends the calling thread with a segmentation fault (SIGSEGV on POSIX, an
/// access violation on Windows).
[[noreturn]] void die_of_memory_fault();

}  // namespace runner::testing
