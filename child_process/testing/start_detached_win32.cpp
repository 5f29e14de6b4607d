/*
 * Starts a new process and returns without waiting for it, and lets this process end itself
 * between creating a child and resuming it. For the second, the path for the child's process id
 * goes into a file-wide variable and a hook is registered before start_child runs; the hook then
 * gets the new process, writes its id and ends this one.
 */
#include <windows.h>

#include <fstream>
#include <system_error>

#include "child_process/child.hpp"
#include "child_process/command_line_win32.hpp"
#include "child_process/start_hook_win32.hpp"
#include "child_process/testing/start_detached.hpp"

namespace child_process::testing {

// The standard handles this process was given are inheritable, and the new
// process inherits them; its handles are closed at once.
bool start_detached(const std::vector<std::string>& argv) {
  std::wstring line = command_line(argv.at(0), {argv.begin() + 1, argv.end()});
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so it gets the string's own writable buffer.
  // Handle inheritance must be TRUE for STARTF_USESTDHANDLES to work.
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
    return false;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

namespace {

std::string g_pid_file;

void write_pid_and_die(void* process, void* /*job*/) {
  // The temporary stream is closed at the end of this statement, before TerminateProcess, which
  // runs no destructors.
  std::ofstream(g_pid_file) << ::GetProcessId(process) << std::flush;
  ::TerminateProcess(::GetCurrentProcess(), kDiedWhileStarting);
}

}  // namespace

int die_while_starting(const std::vector<std::string>& argv, const std::string& pid_file) {
  g_pid_file = pid_file;
  set_before_resume(&write_pid_and_die);
  std::error_code error;
  const Child child = start_child({.program = argv.at(0),
                                   .args = {argv.begin() + 1, argv.end()},
                                   .environment = inherited_environment()},
                                  error);
  return 100;  // not reached: the hook ends this process
}

}  // namespace child_process::testing
