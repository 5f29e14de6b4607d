#include "test_support/subprocess.hpp"

#include <fcntl.h>     // O_RDONLY, O_WRONLY
#include <spawn.h>     // posix_spawn
#include <sys/wait.h>  // waitpid

#include <cerrno>
#include <cstdio>  // popen
#include <system_error>

extern char** environ;

namespace test_support {
namespace {

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

bool ChildResult::exited_with(int code) const {
  return wait_status != -1 && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == code;
}

int ChildResult::exit_code() const {
  return wait_status != -1 && WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

std::string ChildResult::ending() const {
  if (wait_status != -1 && WIFEXITED(wait_status)) {
    return "exit status " + std::to_string(WEXITSTATUS(wait_status));
  }
  if (wait_status != -1 && WIFSIGNALED(wait_status)) {
    return "killed by signal " + std::to_string(WTERMSIG(wait_status));
  }
  return "";
}

std::string shell_word(std::string_view text) {
  std::string word = "'";
  for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

ChildResult run_shell(const std::string& command) {
  ChildResult result;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char chunk[4096];
  while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) {
    result.output.append(chunk, n);
  }
  result.wait_status = ::pclose(pipe);
  return result;
}

int run_to_files(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::filesystem::path& out_file, const std::filesystem::path& err_file) {
  std::vector<std::string> arguments = argv;
  std::vector<std::string> entries = environment;
  std::vector<char*> argv_pointers = pointers(arguments);
  std::vector<char*> envp = pointers(entries);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = 0;
  const int spawned =
      ::posix_spawn(&pid, argv_pointers[0], &actions, nullptr, argv_pointers.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::system_error(spawned, std::generic_category(), "posix_spawn");
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
  }
  return status;
}

std::vector<std::string> inherited_environment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
  return entries;
}

}  // namespace test_support
