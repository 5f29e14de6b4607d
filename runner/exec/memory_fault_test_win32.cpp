// Windows reports a fault as a structured exception, which goes to the
// process's unhandled-exception filter; a raised SIGSEGV would not.

#include <windows.h>

#include <cstdlib>

#include "runner/exec/memory_fault_test.hpp"

namespace runner::testing {
namespace {

// The process ends with the exception's code as its exit status.
LONG WINAPI end_process(EXCEPTION_POINTERS*) {
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void end_faults_quietly() {
  SetUnhandledExceptionFilter(end_process);
}

void die_of_memory_fault() {
  RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  std::_Exit(3);  // not reached: nothing handles the exception
}

}  // namespace runner::testing
