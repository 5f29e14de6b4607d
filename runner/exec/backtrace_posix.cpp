#include <execinfo.h>  // backtrace, backtrace_symbols

#include <cstdlib>  // std::free

#include "runner/exec/backtrace.hpp"

namespace runner {

std::string backtrace_text() {
  void* frames[128];
  const int count = ::backtrace(frames, 128);
  std::string text = "stack backtrace:\n";
  char** symbols = ::backtrace_symbols(frames, count);
  for (int i = 0; i < count; ++i) {
    text += "  " + std::to_string(i) + ": ";
    text += symbols != nullptr ? symbols[i] : "<unknown>";
    text += '\n';
  }
  std::free(symbols);
  return text;
}

}  // namespace runner
