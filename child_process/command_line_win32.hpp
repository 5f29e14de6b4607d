#pragma once
/// The command line of a Windows child. Windows hands a program one line of
/// text, and the program's C runtime (or CommandLineToArgvW) splits it into
/// arguments; this writes the line that splits back into exactly the
/// arguments given.

#include <string>
#include <vector>

namespace child_process {

/// `program` and `args` as one UTF-16 command line: the program in double
/// quotes (the runtime takes the first word up to the closing quote, without
/// escapes, and a path cannot hold a double quote), then each argument,
/// quoted where it must be.
std::wstring command_line(const std::string& program, const std::vector<std::string>& args);

}  // namespace child_process
