#pragma once
/// A thread's stack as text, for a failure report when backtraces are asked
/// for, for a case that hung and for a case that crashed.
///
/// Taking a stack and naming it are two steps: `capture_frames` only copies
/// return addresses (safe in a signal handler once `prepare_stack_capture`
/// ran), and `stack_text` names them on a normal thread afterwards, through
/// frame_names.hpp.

#include <cstddef>
#include <span>
#include <string>

namespace runner {

/// Loads what `capture_frames` needs (the unwinder), so that a signal
/// handler's capture allocates nothing and takes no loader lock.
void prepare_stack_capture();

/// Copies the calling thread's return addresses, innermost first, into
/// `frames`; answers how many it wrote.
std::size_t capture_frames(std::span<void*> frames);

/// Of `frames` captured inside a signal handler or an exception filter, the
/// index of the frame that was interrupted, found by the program counter in
/// the handler's `context` (a `ucontext_t`, a `CONTEXT`), so that the
/// handler's own frames can be left out; 0 when it is not among them.
std::size_t interrupted_frame(std::span<void* const> frames, const void* context);

/// "stack backtrace:" and one entry per frame, innermost first:
/// "  <n>: <function>", then "             at <file>:<line>" where debug
/// information names the place; a frame without a function name shows its
/// module and offset, or its bare address.
std::string stack_text(std::span<void* const> frames);

/// `stack_text` of the calling thread's stack.
std::string backtrace_text();

}  // namespace runner
