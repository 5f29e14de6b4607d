#pragma once
/// Where the running executable lies, for what a build puts beside it. The
/// system calls are in executable_path_posix.cpp and
/// executable_path_win32.cpp.

#include <filesystem>
#include <system_error>

namespace golden_live {

/// The absolute path of the running executable (the suite, or a test
/// program built with it). Sets `error` when the system cannot say, and
/// answers an empty path; clears it otherwise.
std::filesystem::path running_executable(std::error_code& error);

}  // namespace golden_live
