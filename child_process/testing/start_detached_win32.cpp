#include <windows.h>

#include "child_process/command_line_win32.hpp"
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
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
    return false;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

}  // namespace child_process::testing
