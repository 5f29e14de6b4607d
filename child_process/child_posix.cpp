#include <fcntl.h>         // O_CLOEXEC, O_RDONLY
#include <poll.h>          // poll
#include <signal.h>        // kill, sigset_t
#include <spawn.h>         // posix_spawnp
#include <sys/resource.h>  // rusage
#include <sys/syscall.h>   // SYS_pidfd_open
#include <sys/wait.h>      // waitid, wait4
#include <unistd.h>        // close, pipe2, read, syscall

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

#include "child_process/child.hpp"

extern char** environ;

namespace child_process {
namespace {

[[nodiscard]] std::error_code os_error(int code) {
  return {code, std::system_category()};
}

struct Pipe {
  UniqueHandle read_end;
  UniqueHandle write_end;
};

// Both ends close on exec from birth: a child started by another thread
// between the creation and a later fcntl would otherwise inherit them, and a
// reader would then wait for that unrelated child to end.
[[nodiscard]] std::error_code make_pipe(Pipe& pipe) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return os_error(errno);
  pipe.read_end = UniqueHandle(fds[0]);
  pipe.write_end = UniqueHandle(fds[1]);
  return {};
}

class SpawnFileActions {
 public:
  SpawnFileActions() { ::posix_spawn_file_actions_init(&actions_); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
  ~SpawnFileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { ::posix_spawnattr_init(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// The child starts with no signal blocked and every signal at its default,
// whatever the parent's threads had set, and in a group of its own: one
// signal then reaches the child and every process it started, and a
// terminal's Ctrl-C reaches only the parent.
int set_attributes(SpawnAttributes& attributes) {
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  if (int rc = ::posix_spawnattr_setsigmask(attributes.get(), &none)) return rc;
  if (int rc = ::posix_spawnattr_setsigdefault(attributes.get(), &all)) return rc;
  if (int rc = ::posix_spawnattr_setpgroup(attributes.get(), 0)) return rc;
  return ::posix_spawnattr_setflags(
      attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
}

// One standard stream of the child: what it is, and the pipe made for it.
struct StreamSetup {
  int target;  // 0, 1 or 2
  const Stream& stream;
  Pipe pipe = {};
};

[[nodiscard]] std::error_code prepare(StreamSetup& setup) {
  return setup.stream.kind == Stream::Kind::pipe ? make_pipe(setup.pipe) : std::error_code();
}

int add_action(SpawnFileActions& actions, StreamSetup& setup) {
  const bool input = setup.target == 0;
  const int write_flags = O_WRONLY | O_CREAT | O_TRUNC;
  switch (setup.stream.kind) {
    case Stream::Kind::pipe:
      return ::posix_spawn_file_actions_adddup2(
          actions.get(), input ? setup.pipe.read_end.get() : setup.pipe.write_end.get(),
          setup.target);
    case Stream::Kind::null:
      return ::posix_spawn_file_actions_addopen(actions.get(), setup.target, "/dev/null",
                                                input ? O_RDONLY : O_WRONLY, 0);
    case Stream::Kind::file:
      return ::posix_spawn_file_actions_addopen(actions.get(), setup.target,
                                                setup.stream.file.c_str(),
                                                input ? O_RDONLY : write_flags, 0600);
    case Stream::Kind::inherit:
      return 0;
  }
  return 0;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

int spawn(const ChildSpec& spec, StreamSetup (&streams)[3], pid_t& pid) {
  SpawnFileActions actions;
  int rc = 0;
  for (StreamSetup& setup : streams) {
    if (rc == 0) rc = add_action(actions, setup);
  }
  if (rc == 0 && spec.working_dir) {
    rc = ::posix_spawn_file_actions_addchdir_np(actions.get(), spec.working_dir->c_str());
  }
  SpawnAttributes attributes;
  if (rc == 0) rc = set_attributes(attributes);
  if (rc != 0) return rc;
  std::vector<std::string> argument_texts{spec.program};
  argument_texts.insert(argument_texts.end(), spec.args.begin(), spec.args.end());
  std::vector<std::string> environment_texts = spec.environment;
  const std::vector<char*> argv = pointers_to(argument_texts);
  const std::vector<char*> envp = pointers_to(environment_texts);
  return ::posix_spawnp(&pid, spec.program.c_str(), actions.get(), attributes.get(), argv.data(),
                        envp.data());
}

// The process descriptor is close-on-exec from birth. (glibc's own wrapper
// is declared without C linkage in its 2.36 header.)
int open_pidfd(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int poll_timeout(std::optional<Child::Clock::time_point> deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Child::Clock::now());
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 1 << 30));
}

bool readable(int fd) {
  if (fd < 0) return false;
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, 0) > 0;
}

}  // namespace

Child start_child(const ChildSpec& spec, std::error_code& error) {
  StreamSetup streams[3] = {{0, spec.input}, {1, spec.output}, {2, spec.errors}};
  error.clear();
  for (StreamSetup& setup : streams) {
    if (!error) error = prepare(setup);
  }
  if (error) return {};
  pid_t pid = 0;
  Child::note_start();
  if (const int rc = spawn(spec, streams, pid)) {
    error = os_error(rc);
    return {};
  }
  // The parent keeps the reading ends of the output pipes only: its copies of
  // the child's ends would keep the readers from ever seeing end of file, and
  // closing the writing end of the input pipe gives the child end of file.
  Child child;
  child.pid_ = pid;
  child.reaped_ = false;
  child.exit_handle_ = UniqueHandle(open_pidfd(pid));
  child.output_ = std::move(streams[1].pipe.read_end);
  child.errors_ = std::move(streams[2].pipe.read_end);
  return child;
}

bool close_handle(OsHandle handle) noexcept {
  return ::close(handle) == 0;
}

std::string argument_as_received(std::string_view argument) {
  return std::string(argument);
}

int exit_code(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

std::error_code timed_out_error() {
  return os_error(ETIMEDOUT);
}

std::error_code cancelled_error() {
  return os_error(ECANCELED);
}

Child::Wait Child::wait_exit(std::optional<Clock::time_point> deadline, OsHandle cancel,
                             std::error_code& error) {
  error.clear();
  if (reaped_) return Wait::exited;
  for (;;) {
    // WNOWAIT leaves the child a zombie: its id stays ours until `reap`.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
      if (errno == EINTR) continue;
      error = os_error(errno);
      return Wait::exited;
    }
    if (info.si_pid == pid_) return Wait::exited;
    if (readable(cancel)) return Wait::cancelled;
    const int timeout = poll_timeout(deadline);
    if (deadline && timeout == 0) return Wait::timed_out;
    if (!exit_handle_.valid()) {
      const int slice = static_cast<int>(kExitPollInterval.count());
      std::this_thread::sleep_for(
          std::chrono::milliseconds(timeout < 0 ? slice : std::min(timeout, slice)));
      continue;
    }
    pollfd entries[2] = {{exit_handle_.get(), POLLIN, 0}, {cancel, POLLIN, 0}};
    if (::poll(entries, cancel < 0 ? 1 : 2, timeout) < 0 && errno != EINTR) {
      error = os_error(errno);
      return Wait::exited;
    }
  }
}

void Child::terminate() {
  if (!reaped_) ::kill(pid_, SIGKILL);
}

void Child::end_group() {
  if (reaped_) return;
  ::kill(-pid_, SIGTERM);
  std::error_code ignored;
  if (wait_exit(Clock::now() + kTerminationGrace, -1, ignored) == Wait::exited && !ignored) {
    kill_group();  // members that outlived the child
    return;
  }
  kill_group();
  (void)wait_exit(std::nullopt, -1, ignored);
}

void Child::kill_group() {
  // The unreaped child keeps the group id taken, so this never reaches a
  // group that another process has made since.
  if (!reaped_) ::kill(-pid_, SIGKILL);
}

int Child::reap() {
  if (reaped_) return status_;
  rusage usage{};
  while (::wait4(pid_, &status_, 0, &usage) < 0 && errno == EINTR) {
  }
  peak_memory_kib_ = usage.ru_maxrss;
  reaped_ = true;
  return status_;
}

StopSignal StopSignal::make(std::error_code& error) {
  Pipe pipe;
  error = make_pipe(pipe);
  StopSignal stop;
  stop.waitable_ = std::move(pipe.read_end);
  stop.raiser_ = std::move(pipe.write_end);
  return stop;
}

void StopSignal::raise() {
  const char byte = 1;
  while (::write(raiser_.get(), &byte, 1) < 0 && errno == EINTR) {
  }
}

// Each read lands in a chunk on the reader's own stack and only what came is
// kept: growing the kept bytes by a whole chunk before each read zero-filled
// it, and made the first read of every run claim a chunk from a fresh
// thread's heap, where most runs print a line or two.
std::string drain(UniqueHandle from, const StopSignal& stop) {
  std::string bytes;
  char chunk[32768];
  pollfd entries[2] = {{from.get(), POLLIN, 0}, {stop.waitable_.get(), POLLIN, 0}};
  for (;;) {
    if (::poll(entries, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    if (entries[1].revents != 0) return bytes;  // told to stop
    const ssize_t count = ::read(from.get(), chunk, sizeof chunk);
    if (count > 0) bytes.append(chunk, static_cast<std::size_t>(count));
    if (count == 0) return bytes;
    if (count < 0 && errno != EINTR) return {};  // a failed stream counts as empty
  }
}

std::vector<std::string> inherited_environment() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) entries.emplace_back(*entry);
  return entries;
}

bool same_variable_name(std::string_view a, std::string_view b) {
  return a == b;
}

}  // namespace child_process
