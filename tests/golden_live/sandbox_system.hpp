#pragma once
/// What a sandbox home needs of the operating system: the system's
/// temporary directory, one new directory made there, and a random seed for
/// its name. The system calls are in sandbox_system_posix.cpp and
/// sandbox_system_win32.cpp.

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace golden_live {

/// The system's temporary directory, as the system gives it (it may be
/// relative): on POSIX the directory TMPDIR names, else /tmp; on Windows
/// GetTempPath2W (GetTempPathW where that is missing), which reads TMP, TEMP
/// and USERPROFILE. Where the system refuses it (GetTempPath fails for a TMP
/// over 260 characters), sets `error` and answers the directory TMP or TEMP
/// names, for the failure to name, or nothing: an empty path must never
/// become the working directory. Clears `error` otherwise.
std::filesystem::path system_temp_dir(std::error_code& error);

/// Creates `path` as one new directory, its parent not created; on POSIX
/// only its owner may enter it (mode 0700), on Windows it takes the access
/// of the temporary directory, which is the user's own. The system's error
/// when it cannot be made (`is_name_taken` tells when something already has
/// the name).
[[nodiscard]] std::error_code create_new_directory(const std::filesystem::path& path);

/// Whether `error` from `create_new_directory` (or `create_file_atomically`,
/// atomic_file.hpp) says the name is taken.
bool is_name_taken(const std::error_code& error);

/// The error a name that stays taken is reported with.
[[nodiscard]] std::error_code name_taken_error();

/// A seed from the system's random source; sets `error` when there is none.
std::uint64_t system_random_seed(std::error_code& error);

}  // namespace golden_live
