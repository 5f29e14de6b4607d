#include "lark/test_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace lark::testing {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using TemporaryFile = std::unique_ptr<std::FILE, FileCloser>;

TemporaryFile temporary_file() {
  TemporaryFile file(std::tmpfile());
  if (!file) throw std::runtime_error("tmpfile failed");
  return file;
}

std::string contents(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[4096];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
  return text;
}

// Owns posix_spawn's file actions.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

pid_t spawn(const ProcessSpec& spec, int out_fd, int err_fd) {
  FileActions actions;
  posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(actions.get(), out_fd, 1);
  posix_spawn_file_actions_adddup2(actions.get(), err_fd, 2);
  posix_spawn_file_actions_addchdir_np(actions.get(), spec.working_dir.c_str());

  std::vector<char*> argv;
  for (const auto& word : spec.argv) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& entry : spec.environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], actions.get(), nullptr, argv.data(), envp.data());
  if (error != 0) {
    throw std::runtime_error("cannot start " + spec.argv[0] + ": " + std::strerror(error));
  }
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) == -1) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  return status;
}

}  // namespace

ProcessResult run_process(const ProcessSpec& spec) {
  const TemporaryFile out = temporary_file();
  const TemporaryFile err = temporary_file();
  const int status = wait_for(spawn(spec, fileno(out.get()), fileno(err.get())));
  ProcessResult result;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = contents(out.get());
  result.err = contents(err.get());
  return result;
}

RunningProcess::RunningProcess(const ProcessSpec& spec) {
  const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd < 0) throw std::runtime_error("cannot open /dev/null");
  try {
    pid_ = spawn(spec, null_fd, null_fd);
  } catch (...) {
    close(null_fd);
    throw;
  }
  close(null_fd);
}

RunningProcess::~RunningProcess() {
  if (reaped_) return;
  try {
    kill_and_wait(SIGKILL);
  } catch (const std::exception&) {
    // Nothing left to do for a child that cannot be waited for.
  }
}

bool RunningProcess::running() {
  if (reaped_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
  return !reaped_;
}

int RunningProcess::kill_and_wait(int signal_number) {
  kill(pid_, signal_number);
  const int status = wait_for(pid_);
  reaped_ = true;
  return status;
}

}  // namespace lark::testing
