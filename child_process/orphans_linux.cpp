#include <dirent.h>     // opendir, readdir
#include <signal.h>     // kill
#include <sys/prctl.h>  // prctl, PR_SET_CHILD_SUBREAPER
#include <sys/wait.h>   // waitpid
#include <unistd.h>     // getpid

#include <chrono>
#include <cstdlib>  // std::strtol
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process/orphans.hpp"

namespace child_process {
namespace {

// The parent of process `pid` from /proc/<pid>/stat ("pid (name) state ppid
// ..."), whose name may hold spaces and parentheses; 0 when unknown.
pid_t parent_of(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return 0;
  const std::size_t state_end = line.find(' ', name_end + 2);
  if (state_end == std::string::npos) return 0;
  return static_cast<pid_t>(std::strtol(line.c_str() + state_end + 1, nullptr, 10));
}

std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> children;
  const std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), &::closedir);
  if (!proc) return children;
  while (const dirent* entry = ::readdir(proc.get())) {
    const std::string name = entry->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (parent_of(name) == parent) children.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return children;
}

void reap_the_ended() {
  int status = 0;
  while (::waitpid(-1, &status, WNOHANG) > 0) {
  }
}

}  // namespace

bool become_subreaper() {
  return ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
}

void end_every_child() {
  const pid_t self = ::getpid();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // Each round kills the children; what they leave comes to this process in
  // turn and is killed in the next.
  while (std::chrono::steady_clock::now() < give_up) {
    reap_the_ended();
    const std::vector<pid_t> children = children_of(self);
    if (children.empty()) return;
    for (const pid_t child : children) ::kill(child, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  reap_the_ended();
}

}  // namespace child_process
