#pragma once
/// The process's command line as UTF-8 text, program name first.

#include <string>
#include <vector>

namespace runner {

/// On POSIX the `argv` bytes as they are. On Windows the command line the
/// process was given in UTF-16 (`argv` holds it in the ANSI code page, which
/// loses what that cannot show), split by the system's rules and converted,
/// an unpaired surrogate turned into U+FFFD.
std::vector<std::string> process_arguments(int argc, char** argv);

}  // namespace runner
