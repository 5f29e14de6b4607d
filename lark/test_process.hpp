#pragma once
/// Test support: runs a program with an exact environment and working
/// directory and collects what it wrote, for the tests of the lark binary,
/// through the child-process library (child_process/).

#include <filesystem>
#include <string>
#include <vector>

#include "child_process/child.hpp"

namespace lark::testing {

struct ProcessSpec {
  std::vector<std::string> argv;         // argv[0] is the program's path
  std::vector<std::string> environment;  // "NAME=value"; nothing else is inherited
  std::filesystem::path working_dir;
};

struct ProcessResult {
  int exit_code = -1;  // -1 when the process ended by a signal
  std::string out;
  std::string err;
};

/// Runs the program to its end; standard input is /dev/null. Throws
/// std::runtime_error when it cannot be started.
ProcessResult run_process(const ProcessSpec& spec);

/// A started program whose output is discarded; killed with its process
/// group and reaped on destruction if it is still running. Throws
/// std::runtime_error when it cannot be started.
class RunningProcess {
 public:
  explicit RunningProcess(const ProcessSpec& spec);
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;

  /// True while the process has not exited.
  bool running();
  /// Ends the process at once and waits until it has ended.
  void end();

 private:
  child_process::Child child_;
};

}  // namespace lark::testing
