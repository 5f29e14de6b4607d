#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>  // CommandLineToArgvW

#include <memory>

#include "runner/cli/process_arguments.hpp"
#include "text/wide_text_win32.hpp"

namespace runner {
namespace {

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
  for (int i = 0; i < count; ++i) arguments.push_back(text::utf8_from_utf16(wide.get()[i]));
  return arguments;
}

}  // namespace runner
