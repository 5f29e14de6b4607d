// Frames named through DbgHelp: the symbol and, where the debug information
// is one DbgHelp reads, the file and line; the module and offset always.
// What DbgHelp reads depends on the system: Windows' own DbgHelp reads PDB
// files and a module's exports, so a MinGW build (DWARF) gets exported names
// only; wine's DbgHelp also reads DWARF.

#include <windows.h>
// After windows.h, which it needs.
#include <dbghelp.h>

#include <cstdint>
#include <filesystem>
#include <mutex>

#include "runner/exec/frame_names.hpp"
#include "text/path_text.hpp"

namespace runner {
namespace {

void name_module(void* address, FrameName& name) {
  HMODULE module = nullptr;
  const DWORD flags =
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  wchar_t path[MAX_PATH];
  if (GetModuleHandleExW(flags, static_cast<LPCWSTR>(address), &module) == 0 ||
      GetModuleFileNameW(module, path, MAX_PATH) == 0) {
    return;
  }
  name.module = text::path_text(std::filesystem::path(path).filename());
  name.offset =
      reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(module);
}

void name_symbol(HANDLE process, DWORD64 address, FrameName& name) {
  alignas(
      SYMBOL_INFOW) unsigned char storage[sizeof(SYMBOL_INFOW) + MAX_SYM_NAME * sizeof(wchar_t)];
  auto* symbol = reinterpret_cast<SYMBOL_INFOW*>(storage);
  symbol->SizeOfStruct = sizeof(SYMBOL_INFOW);
  symbol->MaxNameLen = MAX_SYM_NAME;
  DWORD64 displacement = 0;
  if (SymFromAddrW(process, address, &displacement, symbol) != 0) {
    name.function =
        text::path_text(std::filesystem::path(std::wstring(symbol->Name, symbol->NameLen)));
  }
  IMAGEHLP_LINEW64 line{};
  line.SizeOfStruct = sizeof line;
  DWORD column = 0;
  if (SymGetLineFromAddrW64(process, address, &column, &line) != 0 && line.FileName != nullptr) {
    name.file = text::path_text(std::filesystem::path(line.FileName));
    name.line = line.LineNumber;
  }
}

}  // namespace

std::vector<FrameName> name_frames(std::span<void* const> frames) {
  // DbgHelp is single-threaded.
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  const HANDLE process = GetCurrentProcess();
  static const bool ready = [&] {
    SymSetOptions(SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS | SYMOPT_LOAD_LINES);
    return SymInitializeW(process, nullptr, TRUE) != 0;
  }();
  std::vector<FrameName> names;
  names.reserve(frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    auto* address = static_cast<char*>(frames[i]);
    if (i != 0 && address != nullptr) --address;
    FrameName name;
    name_module(address, name);
    if (ready) name_symbol(process, reinterpret_cast<DWORD64>(address), name);
    names.push_back(std::move(name));
  }
  return names;
}

// Not promised: Windows' own DbgHelp does not read the DWARF information of
// a MinGW build, and a build without -g has none to read.
bool frame_names_have_lines() {
  return false;
}

}  // namespace runner
