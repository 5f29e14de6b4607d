#pragma once
/// The stack of another thread of the process at this moment, for the
/// report of a case that hung.
///
/// On POSIX the thread is sent a signal of the runner's own; its handler
/// copies the return addresses into a buffer made beforehand and says it is
/// done, all async-signal-safe, and the caller names them afterwards
/// (backtrace.hpp). On Windows the thread is suspended, walked and resumed.
/// One sample at a time: the runner thread is the only caller.

#include <chrono>
#include <cstdint>
#include <vector>

namespace runner {

/// How long a sample waits for the thread to answer.
inline constexpr std::chrono::milliseconds kStackSampleWait{1000};

/// Makes sampling ready (on POSIX, installs the signal's handler). Call
/// before the first sample, on the thread that will sample.
void prepare_stack_sampling();

/// The return addresses of `thread` (a `pthread_t` or a thread `HANDLE`, as
/// an integer), innermost first; empty when it did not answer within
/// `kStackSampleWait` or cannot be walked.
std::vector<void*> sample_stack(std::uintptr_t thread);

}  // namespace runner
