/*
 * Fetches the command line from Windows itself, ignoring the narrow `argv`, and switches the two
 * output streams to binary mode.
 */
#include <fcntl.h>  // _O_BINARY
#include <io.h>     // _setmode
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>  // CommandLineToArgvW

#include <cstdio>

#include "lark/program_start.hpp"
#include "text/wide_text_win32.hpp"

namespace lark {

std::vector<std::string> command_line_arguments(int, char**) {
  int count = 0;
  wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  // A command line that cannot be split yields no arguments, the same as none given.
  if (words == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(text::utf8_from_utf16(words[i]));
  ::LocalFree(words);
  return arguments;
}

void write_standard_streams_as_bytes() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace lark
