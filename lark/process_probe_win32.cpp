#include <windows.h>

#include "lark/process_probe.hpp"

namespace lark {

// Waiting tells an ended process apart exactly; its exit code could not (a
// process may exit with the code that means "still active").
bool process_is_running(long pid) {
  if (pid <= 0 || static_cast<unsigned long long>(pid) > 0xFFFFFFFFull) return false;
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                                       static_cast<DWORD>(pid));
  if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
  const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  ::CloseHandle(process);
  return running;
}

long this_process_id() {
  return static_cast<long>(::GetCurrentProcessId());
}

}  // namespace lark
