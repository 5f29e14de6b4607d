#pragma once
/// Replacing a file so that a reader, or a crash, never meets it half
/// written.

#include <filesystem>
#include <string_view>
#include <system_error>

namespace golden_live {

/// Writes `bytes` to a fresh temporary file beside `path` (so in the same
/// file system), flushes it to the disk and renames it over `path`: `path`
/// holds either its old content or all of `bytes`, never a part. The file
/// keeps the permission bits of the one it replaces (a new one gets
/// rw-r--r--). On failure `path` is left as it was, the temporary file is
/// removed, and the error is returned.
std::error_code replace_file_atomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace golden_live
