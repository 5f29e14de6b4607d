#pragma once
/// Whole-file reads and writes with their failures as values, so that every
/// command can turn a bad file into a message instead of a crash: a read
/// names what was wrong with the file, a write gives the system's error.

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <variant>

namespace lark {

struct FileError {
  bool missing = false;  // nothing at the path (or a parent is no directory)
  std::string reason;    // for the message: "No such file or directory", ...
};

/// Files the tool reads are small; anything larger is refused unread.
inline constexpr std::size_t kMaxFileSize = 1 << 20;

/// The whole content of the regular file at `path`.
std::variant<std::string, FileError> read_file(const std::filesystem::path& path);

/// Replaces the file at `path` with `content`, creating missing parent
/// directories. The content is written beside it first and renamed into
/// place, so a failed write never leaves a half-written file behind.
[[nodiscard]] std::error_code write_file(const std::filesystem::path& path,
                                         const std::string& content);

}  // namespace lark
