#pragma once
/// The C streams' part of the capture (capture.hpp). Where the C library can
/// make a stream out of a write function (glibc's fopencookie), `stdout` and
/// `stderr` are swapped for such streams, whose writes go through
/// `dispatch_write`. Where it cannot (the Windows C runtime), the C streams
/// stay as they are: what a case prints with printf or to `stdout` reaches the
/// real standard output at once, and only the C++ streams (std::cout,
/// std::cerr, std::clog) and the failure reports are captured per case.

#include <atomic>
#include <cstddef>
#include <cstdio>  // std::FILE

namespace runner::detail {

/// Whether this platform captures the C streams per thread.
bool captures_c_streams();

/// Writes the bytes into the calling thread's capture buffer, or to `*real`
/// when the thread has none. Answers the bytes written, -1 on an error.
long long dispatch_write(const std::atomic<std::FILE*>& real, const char* data, std::size_t size);

/// Swaps `stdout` and `stderr` for streams that dispatch each write; an
/// uncaptured thread's writes reach `real_out` and `real_err`. Nothing where
/// the C streams are not captured.
void dispatch_c_streams(const std::atomic<std::FILE*>& real_out,
                        const std::atomic<std::FILE*>& real_err);

/// Puts `out` and `err` back as `stdout` and `stderr` and closes the
/// dispatching streams.
void restore_c_streams(std::FILE* out, std::FILE* err);

}  // namespace runner::detail
