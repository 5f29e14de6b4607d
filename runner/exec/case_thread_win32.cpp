// Case threads on Windows: CreateThread with the stack reserved as asked,
// named with SetThreadDescription where the system has it.

#include <windows.h>

#include <cstdio>
#include <cstdlib>  // std::abort
#include <filesystem>
#include <memory>
#include <string>

#include "runner/exec/case_thread.hpp"
#include "text/path_text.hpp"

namespace runner {

struct OsThread {
  HANDLE handle = nullptr;
};

void OsThreadDeleter::operator()(OsThread* thread) const {
  delete thread;
}

namespace {

// WSAEWOULDBLOCK: the one Windows error of the would-block kind.
constexpr int kWouldBlock = 10035;

// What the new thread needs; owned by the thread once it runs.
struct ThreadStart {
  bool (*entry)(void*);
  void* argument;
};

DWORD WINAPI thread_main(void* raw) {
  const std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw));
  return start->entry(start->argument) ? 1 : 0;
}

// SetThreadDescription came with Windows 10 (1607); on older systems the
// thread stays unnamed.
void name_thread(HANDLE thread, std::string_view name) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, const wchar_t*);
  static const auto set_description = [] {
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    FARPROC found = kernel != nullptr ? GetProcAddress(kernel, "SetThreadDescription") : nullptr;
    return reinterpret_cast<SetDescription>(reinterpret_cast<void*>(found));
  }();
  if (set_description == nullptr) return;
  // UTF-8 to UTF-16, as a path's text converts.
  const std::wstring wide = text::path_from_text(name).wstring();
  set_description(thread, wide.c_str());
}

[[noreturn]] void lost_track(const char* what) {
  std::fprintf(stderr, "runner: %s a case thread failed: Windows error %lu\n", what,
               GetLastError());
  std::abort();
}

}  // namespace

OsThreadPtr create_os_thread(const ThreadRequest& request, std::error_code& error) {
  error.clear();
  auto start = std::make_unique<ThreadStart>(ThreadStart{request.entry, request.argument});
  // Created suspended, so that it runs under its name from its first step.
  HANDLE handle = CreateThread(nullptr, request.stack_size, thread_main, start.get(),
                               CREATE_SUSPENDED | STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (handle == nullptr) {
    error = std::error_code(static_cast<int>(GetLastError()), std::system_category());
    return nullptr;
  }
  start.release();  // the thread owns it now
  name_thread(handle, request.name);
  ResumeThread(handle);
  return OsThreadPtr(new OsThread{handle});
}

bool refused_at_thread_limit(const std::error_code& error) {
  return error.category() == std::system_category() && error.value() == kWouldBlock;
}

// Each case gets a new thread here, reuse allowed or not.
void detail::set_case_thread_reuse(bool /*reuse*/) {}

namespace detail {

bool join_os_thread(OsThread& thread) {
  // Only a handle that is no thread fails here: the runner lost track of its
  // threads, and nothing it reports from now on can be trusted.
  if (WaitForSingleObject(thread.handle, INFINITE) != WAIT_OBJECT_0) lost_track("joining");
  DWORD exit_code = 0;
  if (GetExitCodeThread(thread.handle, &exit_code) == 0) lost_track("joining");
  CloseHandle(thread.handle);
  return exit_code != 0;
}

std::uintptr_t native_os_thread(const OsThread& thread) {
  return reinterpret_cast<std::uintptr_t>(thread.handle);
}

void detach_os_thread(OsThread& thread) {
  CloseHandle(thread.handle);
}

}  // namespace detail
}  // namespace runner
