#pragma once
/// One child process that leads a process group of its own: the only place
/// in the project where a child is started (`start_child`), its output pipes
/// are read (`drain`) and it is ended together with the processes it started.
/// This header is the seam to the operating system; child_posix.cpp holds
/// the POSIX system calls, and the shared logic (capture.hpp) uses nothing
/// else.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "child_process/unique_fd.hpp"

namespace child_process {

/// Where one of the child's standard streams goes.
struct Stream {
  enum class Kind {
    pipe,     // a pipe to the parent; for standard input one whose writing end
              // is closed at once, so the child reads end of file
    null,     // the null device
    inherit,  // the parent's own stream
    file,     // `file`: read, or created (mode 0600) or truncated and written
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
  /// The program; a name without a '/' is looked up in PATH.
  std::string program;
  /// The arguments after the program's own name, passed byte for byte.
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

/// A started child. It leads a process group of its own, so one signal
/// reaches it and every process it started (one that left for a session of
/// its own is out of reach), and a terminal's Ctrl-C reaches only the parent.
/// It starts with no signal blocked and every signal at its default. Until
/// `reap` the child stays a zombie once it has exited, so its process id,
/// and with it its group id, cannot be taken by another process.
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
  UniqueFd take_output() { return std::move(output_); }
  UniqueFd take_errors() { return std::move(errors_); }

  /// A descriptor that polls readable once the child has exited; -1 where
  /// the system has none. Owned by the child.
  int exit_fd() const { return exit_fd_.get(); }

  /// Waits until the child has exited (without reaping it), `deadline`
  /// passed, or `cancel_fd` (when not -1) polls readable. Sets `error` when
  /// waiting fails; `exited` is then returned.
  Wait wait_exit(std::optional<Clock::time_point> deadline, int cancel_fd, std::error_code& error);

  /// Sends `signal_number` to the child alone.
  void signal(int signal_number);

  /// Asks the whole group to end (SIGTERM), gives the child
  /// `kTerminationGrace` to exit, then kills the group (SIGKILL) and waits
  /// for the child.
  void end_group();

  /// Kills every process left in the group (SIGKILL).
  void kill_group();

  /// Waits for the child and reaps it; its wait status. Called again, the
  /// same status.
  int reap();

  /// The child's peak resident set size in KiB, known once it is reaped.
  long peak_memory_kib() const { return peak_memory_kib_; }

 private:
  friend Child start_child(const ChildSpec& spec, std::error_code& error);

  int pid_ = -1;
  UniqueFd exit_fd_;
  UniqueFd output_;
  UniqueFd errors_;
  bool reaped_ = true;
  int status_ = 0;
  long peak_memory_kib_ = 0;
};

/// How long a process group asked to end (SIGTERM) has before it is killed.
inline constexpr std::chrono::milliseconds kTerminationGrace{1000};

/// Starts `spec`. Sets `error` (system category) and returns no child when it
/// cannot be started (no such program, no such working directory, no
/// descriptors left). Every descriptor the parent opens for it is
/// close-on-exec from birth, so a child started at the same time on another
/// thread inherits none of them.
Child start_child(const ChildSpec& spec, std::error_code& error);

/// The exit code in a wait status as `reap` gives it; -1 when the child has
/// none (a signal ended it).
int exit_code(int wait_status);

/// Raised once, it stops every `drain` that was given it.
class StopSignal {
 public:
  /// Sets `error` when the signal cannot be made.
  static StopSignal make(std::error_code& error);
  void raise();

 private:
  friend std::string drain(UniqueFd from, const StopSignal& stop);
  UniqueFd read_end_;
  UniqueFd write_end_;
};

/// Reads `from` to its end or until `stop` is raised, whichever comes first,
/// and closes it; what was read by then is kept. A stream whose reading
/// fails yields "": bytes read before the failure are dropped.
std::string drain(UniqueFd from, const StopSignal& stop);

/// The parent's own environment, "NAME=value" each. Only read.
std::vector<std::string> inherited_environment();

}  // namespace child_process
