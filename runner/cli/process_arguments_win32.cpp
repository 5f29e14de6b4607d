#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>  // CommandLineToArgvW

#include <memory>

#include "runner/cli/process_arguments.hpp"

namespace runner {
namespace {

// WideCharToMultiByte puts U+FFFD in place of an unpaired surrogate.
std::string utf8(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  text.pop_back();  // the terminating null
  return text;
}

struct BlockFree {
  void operator()(wchar_t** block) const { LocalFree(block); }
};

}  // namespace

std::vector<std::string> process_arguments(int argc, char** argv) {
  int count = 0;
  const std::unique_ptr<wchar_t*, BlockFree> wide(CommandLineToArgvW(GetCommandLineW(), &count));
  if (!wide) return {argv, argv + argc};  // out of memory: what the C runtime made of it
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(utf8(wide.get()[i]));
  return arguments;
}

}  // namespace runner
