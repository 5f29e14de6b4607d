#pragma once
/// A child run to its end with its output captured: what the suite does
/// with each run of the tool (tests/golden_live/tool_run.hpp), and what the
/// tests use to run a program and look at what it wrote.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "child_process/child.hpp"

namespace child_process {

/// How long output is still read after the child itself has exited, while
/// processes it started hold its output pipes open.
inline constexpr std::chrono::milliseconds kStrayOutputGrace{1000};

/// What may end a run before the child exits on its own.
struct CaptureLimits {
  /// The child is ended when it has not exited this long after its start;
  /// none: it may run as long as it likes.
  std::optional<std::chrono::milliseconds> time_limit = std::nullopt;
  /// The child is ended as soon as this is ready: a descriptor that polls
  /// readable (on Windows an event that is set); `kNoHandle`: never.
  OsHandle cancel_fd = kNoHandle;
};

/// One completed run: exactly the bytes the child wrote on each piped
/// stream (a stream that is not a pipe leaves its text empty), and its wait
/// status.
struct Captured {
  std::string output;
  std::string errors;
  int wait_status = 0;
};

/// Starts `spec`, drains its piped output streams and waits for the child.
/// On POSIX the calling thread does both at once, polling the pipes together
/// with the child's exit (capture_posix.cpp): no thread is started. Windows
/// cannot poll an anonymous pipe, so there each stream is drained by a
/// reader thread of its own while the calling thread waits (capture_win32.cpp).
/// Either way a child that fills one pipe while nobody reads the other never
/// blocks.
///
/// Once the child has exited, processes it left behind that still hold its
/// output open get `kStrayOutputGrace`; then the run goes on with what was
/// read, and every process left in the group (or job) is killed. (One that
/// moved to a session of its own is out of reach here, see orphans.hpp; the
/// run still goes on.)
///
/// Sets `error` (system category) when the child cannot be started or waiting
/// for it fails, `timed_out_error()` when `limits.time_limit` passed first,
/// `cancelled_error()` when `limits.cancel_fd` was ready first; in the last
/// two cases the group is ended as `Child::end_group` ends it. No process
/// left in the group outlives the call. A stream that cannot be read comes
/// back empty.
Captured capture(const ChildSpec& spec, const CaptureLimits& limits, std::error_code& error);

/// The parent's environment with `additions` laid over it: an addition
/// replaces an inherited variable of its name (see `same_variable_name`);
/// nothing else is removed.
std::vector<std::string> environment_with(
    const std::vector<std::pair<std::string, std::string>>& additions);

}  // namespace child_process
