#pragma once
/// Helpers for the suite's own tests: a scoped temporary directory, a scoped
/// environment variable, and fake tools written as shell scripts.

#include <signal.h>    // kill
#include <stdlib.h>    // mkdtemp, setenv, unsetenv
#include <sys/stat.h>  // chmod

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "runner/check.hpp"
#include "test_support/scoped_temp_dir.hpp"
#include "tests/golden_live/fixture_files.hpp"

namespace golden_live::test_support {

/// The one scoped temporary directory of every test.
using ::test_support::ScopedTempDir;

/// Sets (or unsets, with no value) one environment variable of the test
/// process, and puts the old value back at scope exit. Tests run on one
/// thread, so changing the environment is safe here; the suite never does.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    apply(value);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() { apply(old_); }

 private:
  void apply(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_, value->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

  const char* name_;
  std::optional<std::string> old_;
};

/// Writes an executable /bin/sh script `name` into `directory` and returns
/// its path.
inline std::filesystem::path write_script(const std::filesystem::path& directory,
                                          std::string_view name, std::string_view body) {
  const std::filesystem::path path = directory / name;
  if (write_bytes(path, "#!/bin/sh\n" + std::string(body) + "\n") ||
      ::chmod(path.c_str(), 0755) != 0) {
    throw std::runtime_error("cannot write script " + path.native());
  }
  return path;
}

/// Every entry directly in `directory`, by name.
inline std::vector<std::string> entries_of(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().native());
  }
  std::sort(names.begin(), names.end());
  return names;
}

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

// The message of the check that `call` fails, or "(no failure)".
inline std::string failure_of(auto&& call) {
  try {
    call();
  } catch (const runner::CheckFailure& failure) {
    return failure.message();
  }
  return "(no failure)";
}

}  // namespace golden_live::test_support
