#include "tests/golden_live/process.hpp"

#include <fcntl.h>     // O_CLOEXEC
#include <poll.h>      // poll
#include <signal.h>    // sigset_t
#include <spawn.h>     // posix_spawnp
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // pipe2, read

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "tests/golden_live/child_process.hpp"
#include "tests/golden_live/unique_fd.hpp"

extern char** environ;

namespace golden_live {
namespace {

std::error_code os_error(int code) {
  return {code, std::system_category()};
}

struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
};

// Both ends close on exec from birth: a child started by another case thread
// between the creation and a later fcntl would otherwise inherit them, and a
// reader would then wait for that unrelated child to end.
std::error_code make_pipe(Pipe& pipe) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return os_error(errno);
  pipe.read_end = UniqueFd(fds[0]);
  pipe.write_end = UniqueFd(fds[1]);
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
// whatever the runner's threads had set.
int reset_signals(SpawnAttributes& attributes) {
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  if (int rc = ::posix_spawnattr_setsigmask(attributes.get(), &none)) return rc;
  if (int rc = ::posix_spawnattr_setsigdefault(attributes.get(), &all)) return rc;
  return ::posix_spawnattr_setflags(
      attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
}

// The suite's environment with the command's additions laid over it; the
// suite's own environment is only read.
std::vector<std::string> child_environment(const ToolCommand& command) {
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    const bool replaced = std::ranges::any_of(
        command.env_additions(), [&](const auto& addition) { return addition.first == name; });
    if (!replaced) entries.emplace_back(text);
  }
  for (const auto& [name, value] : command.env_additions()) entries.push_back(name + "=" + value);
  return entries;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// What one reader thread owns. Shared with the thread so that the reader
// keeps its descriptor and buffer for as long as it runs.
struct StreamReader {
  UniqueFd fd;
  std::string bytes;
  std::promise<void> done;

  // Reads to the end of the stream or until `stop_fd` polls readable,
  // whichever comes first; what was read by then is kept. Each read lands in
  // a chunk on the reader's own stack and only what came is kept: growing
  // the kept bytes by a whole chunk before each read zero-filled it, and
  // made the first read of every run claim a chunk from a fresh thread's
  // heap, where most runs print a line or two.
  void drain(int stop_fd) {
    char chunk[32768];
    pollfd entries[2] = {{fd.get(), POLLIN, 0}, {stop_fd, POLLIN, 0}};
    for (;;) {
      if (::poll(entries, 2, -1) < 0) {
        if (errno == EINTR) continue;
        bytes.clear();
        break;
      }
      if (entries[1].revents != 0) break;  // told to stop
      const ssize_t count = ::read(fd.get(), chunk, sizeof chunk);
      if (count > 0) bytes.append(chunk, static_cast<std::size_t>(count));
      if (count == 0) break;
      if (count < 0 && errno != EINTR) {
        bytes.clear();  // a failed stream counts as empty
        break;
      }
    }
    fd.reset();
    done.set_value();
  }
};

struct ChildPipes {
  Pipe input;
  Pipe output;
  Pipe errors;
};

std::error_code spawn_child(const ToolCommand& command, ChildPipes& pipes, pid_t& pid) {
  SpawnFileActions actions;
  int rc = ::posix_spawn_file_actions_adddup2(actions.get(), pipes.input.read_end.get(), 0);
  if (rc == 0)
    rc = ::posix_spawn_file_actions_adddup2(actions.get(), pipes.output.write_end.get(), 1);
  if (rc == 0)
    rc = ::posix_spawn_file_actions_adddup2(actions.get(), pipes.errors.write_end.get(), 2);
  if (rc == 0 && command.working_dir()) {
    rc = ::posix_spawn_file_actions_addchdir_np(actions.get(), command.working_dir()->c_str());
  }
  SpawnAttributes attributes;
  if (rc == 0) rc = reset_signals(attributes);
  // A group of its own: one signal then reaches the tool and every process
  // it started, and a terminal's Ctrl-C reaches only the suite.
  if (rc == 0) rc = ::posix_spawnattr_setpgroup(attributes.get(), 0);
  if (rc != 0) return os_error(rc);

  std::vector<std::string> argument_texts{command.program()};
  argument_texts.insert(argument_texts.end(), command.args().begin(), command.args().end());
  std::vector<std::string> environment_texts = child_environment(command);
  const std::vector<char*> argv = pointers_to(argument_texts);
  const std::vector<char*> envp = pointers_to(environment_texts);
  rc = ::posix_spawnp(&pid, command.program().c_str(), actions.get(), attributes.get(), argv.data(),
                      envp.data());
  return rc == 0 ? std::error_code() : os_error(rc);
}

}  // namespace

std::int32_t exit_code(const RunResult& result) {
  return WIFEXITED(result.wait_status) ? WEXITSTATUS(result.wait_status) : -1;
}

RunResult run_captured(const ToolCommand& command, std::error_code& error) {
  return run_captured(command, RunLimits{}, error);
}

RunResult run_captured(const ToolCommand& command, const RunLimits& limits,
                       std::error_code& error) {
  const auto started = ChildProcess::Clock::now();
  ChildPipes pipes;
  Pipe stop;  // written once: the readers stop where they are
  error = make_pipe(pipes.input);
  if (!error) error = make_pipe(pipes.output);
  if (!error) error = make_pipe(pipes.errors);
  if (!error) error = make_pipe(stop);
  if (error) return {};
  pid_t pid = 0;
  error = spawn_child(command, pipes, pid);
  // The child's ends belong to the child alone now; the suite's copies would
  // keep the readers from ever seeing end of file.
  pipes.input.read_end.reset();
  pipes.output.write_end.reset();
  pipes.errors.write_end.reset();
  pipes.input.write_end.reset();  // the tool reads end of file at once
  if (error) return {};
  // From here on every way out kills what is left of the group and reaps
  // the child.
  ChildProcess child(pid);

  auto output = std::make_shared<StreamReader>();
  output->fd = std::move(pipes.output.read_end);
  auto errors = std::make_shared<StreamReader>();
  errors->fd = std::move(pipes.errors.read_end);
  std::future<void> output_done = output->done.get_future();
  std::future<void> errors_done = errors->done.get_future();
  const int stop_fd = stop.read_end.get();
  std::thread output_thread;
  std::thread errors_thread;
  const auto stop_readers = [&] {
    const char byte = 1;
    while (::write(stop.write_end.get(), &byte, 1) < 0 && errno == EINTR) {
    }
    if (output_thread.joinable()) output_thread.join();
    if (errors_thread.joinable()) errors_thread.join();
  };
  try {
    output_thread = std::thread([output, stop_fd] { output->drain(stop_fd); });
    errors_thread = std::thread([errors, stop_fd] { errors->drain(stop_fd); });
  } catch (const std::system_error& refused) {
    child.kill_group();
    stop_readers();
    error = refused.code();
    return {};
  }

  std::optional<ChildProcess::Clock::time_point> deadline;
  if (limits.time_limit) deadline = started + *limits.time_limit;
  const int cancel_fd = limits.cancellation ? limits.cancellation->fd() : -1;
  switch (child.wait_exit(deadline, cancel_fd, error)) {
    case ChildProcess::Wait::exited:
      break;
    case ChildProcess::Wait::timed_out:
      error = std::error_code(ETIMEDOUT, std::system_category());
      break;
    case ChildProcess::Wait::cancelled:
      error = std::error_code(ECANCELED, std::system_category());
      break;
  }
  if (error) {
    child.end_group();
    stop_readers();
    return {};
  }
  // The tool has exited; whatever still holds its output open gets a short
  // grace to finish, then the case goes on with what was read.
  const auto grace_end = ChildProcess::Clock::now() + kStrayOutputGrace;
  output_done.wait_until(grace_end);
  errors_done.wait_until(grace_end);
  stop_readers();
  child.kill_group();
  RunResult result;
  result.wait_status = child.reap();
  result.stdout_bytes = std::move(output->bytes);
  result.stderr_bytes = std::move(errors->bytes);
  return result;
}

}  // namespace golden_live
