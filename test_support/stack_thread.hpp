#pragma once
/// Runs a piece of a test on a thread with a stack of a given size, so that a
/// test can show that code needs no more stack than that (a walk that
/// recursed per level of a deep tree would overflow it and crash the test).
/// The system calls are in stack_thread_posix.cpp and stack_thread_win32.cpp.

#include <cstddef>
#include <functional>

namespace test_support {

/// Calls `body` on a new thread whose stack holds `stack_bytes` and waits
/// for it to end. An exception that leaves `body` is thrown again here;
/// `std::system_error` when the thread cannot be made.
void run_on_stack(std::size_t stack_bytes, const std::function<void()>& body);

}  // namespace test_support
