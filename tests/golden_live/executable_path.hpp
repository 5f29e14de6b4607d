#pragma once
/// Where the running executable lies, for what a build puts beside it. The
/// system calls are in executable_path_posix.cpp and
/// executable_path_win32.cpp.

#include <filesystem>
#include <optional>

namespace golden_live {

/// The absolute path of the running executable (the suite, or a test
/// program built with it); nothing when the system cannot say.
std::optional<std::filesystem::path> running_executable();

}  // namespace golden_live
