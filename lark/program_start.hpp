#pragma once
/// What the tool takes from the system as it starts, made the same on every
/// platform: its arguments as UTF-8 text and standard streams that carry
/// bytes unchanged. program_start_posix.cpp and program_start_win32.cpp.

#include <string>
#include <vector>

namespace lark {

/// The words after the program's name: on POSIX `argv` as given; on Windows
/// the UTF-16 command line split by the C runtime's rules
/// (CommandLineToArgvW) and converted to UTF-8, so that no word is narrowed
/// to a code page that cannot hold it.
std::vector<std::string> command_line_arguments(int argc, char** argv);

/// Makes standard output and standard error write bytes unchanged. POSIX
/// streams always do; on Windows they start in text mode, which would write
/// "\r\n" for each "\n".
void write_standard_streams_as_bytes();

}  // namespace lark
