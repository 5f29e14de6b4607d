// Frames named by their module and the offset in it: symbol names would need
// the debug help library and the program's debug information.

#include <windows.h>

#include <cstdint>
#include <cstdio>  // std::snprintf
#include <filesystem>

#include "runner/exec/backtrace.hpp"
#include "text/path_text.hpp"

namespace runner {
namespace {

// "golden_live.exe+0x1a2b [0x7ff6...]", or the bare address outside any module.
std::string frame_text(void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(at));
  HMODULE module = nullptr;
  const DWORD flags =
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  wchar_t path[MAX_PATH];
  if (GetModuleHandleExW(flags, static_cast<LPCWSTR>(address), &module) == 0 ||
      GetModuleFileNameW(module, path, MAX_PATH) == 0) {
    return std::string("[") + hex + "]";
  }
  char offset[32];
  std::snprintf(offset, sizeof offset, "+0x%llx",
                static_cast<unsigned long long>(at - reinterpret_cast<std::uintptr_t>(module)));
  return text::path_text(std::filesystem::path(path).filename()) + offset + " [" + hex + "]";
}

}  // namespace

std::string backtrace_text() {
  void* frames[128];
  const USHORT count = RtlCaptureStackBackTrace(0, 128, frames, nullptr);
  std::string text = "stack backtrace:\n";
  for (USHORT i = 0; i < count; ++i) {
    text += "  " + std::to_string(i) + ": " + frame_text(frames[i]) + "\n";
  }
  return text;
}

}  // namespace runner
