#pragma once
/// POSIX process checks for the tests of what the suite ends: the process
/// ids a fake tool wrote down, and whether each is gone.

#include <signal.h>  // kill

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace golden_live::test_support {

/// The process ids written, separated by white space, into `file`.
inline std::vector<pid_t> pids_in(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<pid_t> pids;
  for (pid_t pid = 0; in >> pid;) pids.push_back(pid);
  return pids;
}

/// True when process `pid` is gone, a zombie left for init to reap, or no
/// longer the process whose environment holds `marker` ("NAME=value"),
/// within five seconds. The marker tells a reused process id from ours.
inline bool process_gone(pid_t pid, const std::string& marker) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  const std::string proc = "/proc/" + std::to_string(pid);
  do {
    if (::kill(pid, 0) != 0) return true;
    std::ifstream stat(proc + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto state_at = line.rfind(") ");
    if (state_at != std::string::npos && line.compare(state_at + 2, 1, "Z") == 0) return true;
    std::ifstream environ_file(proc + "/environ");
    bool ours = false;
    for (std::string entry; std::getline(environ_file, entry, '\0');)
      ours = ours || entry == marker;
    if (!ours) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < give_up);
  return false;
}

}  // namespace golden_live::test_support
