#pragma once
/// One child process that is ended together with every process it started:
/// the only place in the project where a child is started (`start_child`),
/// its output pipes are read (`drain`; on POSIX `capture` polls them itself,
/// capture_posix.cpp) and it is ended with its whole tree. This header is
/// the seam to the operating system: child_posix.cpp holds the POSIX system
/// calls (a process group per child), child_win32.cpp the Win32 ones (a job
/// object per child); the shared logic (child.cpp, capture.cpp) uses nothing
/// else.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "child_process/unique_handle.hpp"

namespace child_process {

/// Where one of the child's standard streams goes.
struct Stream {
  enum class Kind {
    pipe,     // a pipe to the parent; for standard input one whose writing end
              // is closed at once, so the child reads end of file
    null,     // the null device
    inherit,  // the parent's own stream
    file,     // `file`: read, or created (mode 0600 on POSIX) or truncated and
              // written
  };
  Kind kind = Kind::pipe;
  std::filesystem::path file = {};

  static Stream pipe() { return {Kind::pipe}; }
  static Stream null() { return {Kind::null}; }
  static Stream inherit() { return {Kind::inherit}; }
  static Stream to_file(std::filesystem::path path) { return {Kind::file, std::move(path)}; }
};

/// What to start. Nothing of it changes the parent: the environment and the
/// working directory go to the child only.
struct ChildSpec {
  /// The program, UTF-8. A name without a directory part is found by the
  /// platform's search: PATH on POSIX; on Windows CreateProcessW's (the
  /// parent's own directory, the working directory, the system directories,
  /// then PATH), which appends ".exe" to a name without an extension.
  std::string program;
  /// The arguments after the program's own name. POSIX passes them byte for
  /// byte; Windows passes them as UTF-16 on one command line, quoted so that
  /// the C runtime splits it into exactly these arguments (bytes that are
  /// not UTF-8 arrive as U+FFFD).
  std::vector<std::string> args = {};
  /// The child's whole environment, "NAME=value" each (see
  /// `inherited_environment` and `environment_with`).
  std::vector<std::string> environment = {};
  /// Unset: the parent's working directory.
  std::optional<std::filesystem::path> working_dir = std::nullopt;
  Stream input = Stream::null();
  Stream output = Stream::pipe();
  Stream errors = Stream::pipe();
};

/// A started child, together with every process it starts: on POSIX it
/// leads a process group of its own (one that left for a session of its own
/// is out of reach, see orphans.hpp), starts with no signal blocked and every
/// signal at its default, and stays a zombie once it has exited until `reap`,
/// so its process id, and with it its group id, cannot be taken by another
/// process. On Windows it runs in a job object of its own that every process
/// it starts joins too, and the job kills whatever is left in it when it is
/// closed. Either way a terminal's Ctrl-C reaches only the parent (on Windows
/// the child starts in a console process group of its own).
class Child {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Wait { exited, timed_out, cancelled };

  /// No child.
  Child() = default;
  Child(Child&& other) noexcept;
  Child& operator=(Child&& other) noexcept;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  /// Kills what is left of the group and reaps the child.
  ~Child();

  /// The parent's reading ends of the piped output streams, handed over
  /// once; invalid when the stream is not a pipe or was handed over before.
  UniqueHandle take_output() { return std::move(output_); }
  UniqueHandle take_errors() { return std::move(errors_); }

  /// A handle that is ready once the child has exited (a process descriptor
  /// that polls readable; on Windows the process handle); `kNoHandle` where
  /// the system has none. Owned by the child.
  OsHandle exit_handle() const { return exit_handle_.get(); }

  /// Waits until the child has exited (without reaping it), `deadline`
  /// passed, or `cancel` is ready (when not `kNoHandle`: a descriptor that
  /// polls readable, on Windows an event that is set). Sets `error` when
  /// waiting fails; `exited` is then returned.
  Wait wait_exit(std::optional<Clock::time_point> deadline, OsHandle cancel,
                 std::error_code& error);

  /// Ends the child alone at once: SIGKILL, on Windows TerminateProcess with
  /// exit code 1 (as `taskkill /F` ends a process).
  void terminate();

  /// Asks the whole group to end (SIGTERM), gives the child
  /// `kTerminationGrace` to exit, then kills the group (SIGKILL) and waits
  /// for the child. Windows has no such request for a console program: the
  /// whole job is ended at once (exit code 1), and the child waited for.
  void end_group();

  /// Kills every process left in the group or job (SIGKILL; on Windows exit
  /// code 1).
  void kill_group();

  /// Waits for the child and reaps it; its wait status (on Windows its exit
  /// code). Called again, the same status.
  int reap();

  /// The child's peak resident set size (on Windows its peak working set)
  /// in KiB, known once it is reaped.
  long peak_memory_kib() const { return peak_memory_kib_; }

 private:
  friend Child start_child(const ChildSpec& spec, std::error_code& error);

  // Called by `start_child` before it starts one (see `any_child_started`).
  static void note_start();

  int pid_ = -1;
  UniqueHandle exit_handle_;
  // Windows: the job object holding the child and everything it starts.
  // POSIX has none: the group is named by the child's process id.
  UniqueHandle tree_;
  UniqueHandle output_;
  UniqueHandle errors_;
  bool reaped_ = true;
  int status_ = 0;
  long peak_memory_kib_ = 0;
};

/// How long a process group asked to end (SIGTERM) has before it is killed.
inline constexpr std::chrono::milliseconds kTerminationGrace{1000};

/// Where the system gives no handle that is ready once the child has exited
/// (`Child::exit_handle`), how often a wait looks whether it has.
inline constexpr std::chrono::milliseconds kExitPollInterval{10};

/// Starts `spec`. Sets `error` (system category) and returns no child when it
/// cannot be started (no such program, no such working directory, no
/// descriptors left). Every descriptor or handle the parent opens for it is
/// close-on-exec from birth (on Windows: the child inherits exactly its three
/// standard streams), so a child started at the same time on another thread
/// inherits none of them.
Child start_child(const ChildSpec& spec, std::error_code& error);

/// Whether `start_child` has tried to start a child in this process yet.
/// Until it has, no process can have been adopted (orphans.hpp).
bool any_child_started();

/// `argument` as the child receives it: unchanged on POSIX; on Windows,
/// where arguments travel as UTF-16, with what is not UTF-8 replaced (see
/// `ChildSpec::args`).
std::string argument_as_received(std::string_view argument);

/// The exit code in a wait status as `reap` gives it; -1 when the child has
/// none (a signal ended it). On Windows the status is the exit code, read
/// as a signed 32-bit integer.
int exit_code(int wait_status);

/// The error of a wait that its deadline ended (ETIMEDOUT; on Windows
/// ERROR_TIMEOUT), and of one that was cancelled (ECANCELED; on Windows
/// ERROR_CANCELLED), system category both.
[[nodiscard]] std::error_code timed_out_error();
[[nodiscard]] std::error_code cancelled_error();

/// Raised once, it stops every `drain` that was given it.
class StopSignal {
 public:
  /// Sets `error` when the signal cannot be made.
  static StopSignal make(std::error_code& error);
  void raise();
  /// Ready once raised, so it can also cancel a wait (`Child::wait_exit`,
  /// `CaptureLimits::cancel_fd`). Owned by the signal.
  OsHandle handle() const { return waitable_.get(); }

 private:
  friend std::string drain(UniqueHandle from, const StopSignal& stop);
  // Ready once raised: a pipe's reading end, on Windows an event.
  UniqueHandle waitable_;
  // The pipe's writing end; Windows sets the event itself.
  UniqueHandle raiser_;
};

/// Reads `from` to its end or until `stop` is raised, whichever comes first,
/// and closes it; what was read by then is kept. A stream whose reading
/// fails yields "": bytes read before the failure are dropped.
std::string drain(UniqueHandle from, const StopSignal& stop);

/// The parent's own environment, "NAME=value" each (on Windows converted
/// from UTF-16, an unpaired surrogate as its three-byte form, so that it goes
/// back to the child unchanged). Only read.
std::vector<std::string> inherited_environment();

/// Whether two environment variable names name the same variable: the same
/// bytes on POSIX; on Windows the same text but for case.
bool same_variable_name(std::string_view a, std::string_view b);

}  // namespace child_process
