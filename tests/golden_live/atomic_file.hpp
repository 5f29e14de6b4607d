#pragma once
/// Replacing or making a file so that a reader, or a crash, never meets it
/// half written.

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>
#include <vector>

namespace golden_live {

/// Writes `bytes` to a fresh temporary file beside `path` (so in the same
/// file system) named by `temporary_path_for`, flushes it to the disk and
/// renames it over `path`: `path` holds either its old content
/// or all of `bytes`, never a part. The new file is an ordinary one: the mode
/// a new file gets (rw-r--r-- less the umask), never setuid, setgid or
/// sticky, whatever the file it replaces had; a link at `path` is replaced
/// by the file, its target left alone. On failure `path` is left as it was,
/// the temporary file is removed, and the error is returned. (On Windows the
/// new file takes its attributes and access from its directory, as every new
/// file there does.)
[[nodiscard]] std::error_code replace_file_atomically(const std::filesystem::path& path,
                                                      std::string_view bytes);

/// Writes `bytes` as `replace_file_atomically` does, but makes `path` only
/// when nothing has that name: a file already there is left as it is, and
/// the error is then one that `is_name_taken` (sandbox_system.hpp) accepts.
/// A reader never meets the new file half written.
[[nodiscard]] std::error_code create_file_atomically(const std::filesystem::path& path,
                                                     std::string_view bytes);

/// A fresh name for the temporary file of `path`: beside it, `<name>.tmp`
/// and six random letters or digits.
std::filesystem::path temporary_path_for(const std::filesystem::path& path);

/// Removes `path` when it is a regular file, never a link nor what a link
/// points at; whether it removed it.
bool remove_regular_file(const std::filesystem::path& path);

/// Whether `name` is what `replace_file_atomically` calls its temporary file
/// for a file named `replaced`.
bool is_temporary_name_for(std::string_view name, std::string_view replaced);

/// Removes from `directory` the temporary files that a replacement killed
/// mid-way left behind (only regular files, of a name that
/// `is_temporary_name_for` gives for a file name `replaced_name` accepts),
/// and returns what it removed.
std::vector<std::filesystem::path> remove_leftover_temporary_files(
    const std::filesystem::path& directory,
    const std::function<bool(std::string_view)>& replaced_name);

}  // namespace golden_live
