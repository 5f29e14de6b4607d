/*
 * Answers for the calling thread through the Windows API, and builds refusals from fixed system
 * error codes.
 */
#include <windows.h>

#include <filesystem>

#include "runner/check.hpp"  // os_error_text
#include "runner/exec/thread_facts_test.hpp"
#include "text/path_text.hpp"

namespace runner::test {

std::string os_thread_name() {
  using GetDescription = HRESULT(WINAPI*)(HANDLE, wchar_t**);
  // Looked up at run time, so the program still loads where kernel32 lacks the function; the name
  // is then empty.
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  FARPROC found = kernel != nullptr ? GetProcAddress(kernel, "GetThreadDescription") : nullptr;
  const auto get_description = reinterpret_cast<GetDescription>(reinterpret_cast<void*>(found));
  wchar_t* name = nullptr;
  if (get_description == nullptr || FAILED(get_description(GetCurrentThread(), &name))) return {};
  // Copied out first, because the system allocated the buffer and the next line frees it.
  const std::string text = text::path_text(std::filesystem::path(name));
  LocalFree(name);
  return text;
}

std::size_t os_thread_stack_size() {
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  // The limits span the whole reservation, committed or not: 0x100000 to 0x200000 gives 1 MiB.
  return static_cast<std::size_t>(high - low);
}

std::error_code thread_limit_refusal() {
  return {10035, std::system_category()};  // WSAEWOULDBLOCK
}

// The system's own message, as the runner's error text shows it.
Refusal other_thread_refusal() {
  const std::error_code denied(ERROR_ACCESS_DENIED, std::system_category());
  return {denied, os_error_text(denied)};
}

}  // namespace runner::test
