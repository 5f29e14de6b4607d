#include <windows.h>

#include "runner/exec/thread_identity.hpp"

namespace runner {
namespace {

// Static initialisation runs on the process's first thread, before main.
const DWORD g_main_thread_id = GetCurrentThreadId();

}  // namespace

long os_thread_id() {
  return static_cast<long>(GetCurrentThreadId());
}

bool is_main_thread() {
  return GetCurrentThreadId() == g_main_thread_id;
}

}  // namespace runner
