#pragma once
/// What the compiled fake tool needs of the system: its environment as
/// UTF-8 text, and standard output and error written as bytes (no line-end
/// translation). The system calls are in tool_io_posix.cpp and
/// tool_io_win32.cpp.

#include <optional>
#include <string>
#include <string_view>

namespace fake_tool {

/// The variable's value as UTF-8; nothing when it is unset.
std::optional<std::string> environment_variable(const char* name);

/// Writes every byte to standard output or standard error.
void write_output(std::string_view bytes);
void write_errors(std::string_view bytes);

}  // namespace fake_tool
