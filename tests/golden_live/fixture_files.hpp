#pragma once
/// The file-system steps of a case's fixtures and file checks. A step that
/// fails ends the case as an unexpected error (a required result held an
/// error), pointing at the caller's line.

#include <sys/types.h>  // mode_t

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "runner/check.hpp"

namespace golden_live {

/// Creates `path` with every missing parent; an existing directory is fine.
void create_dir_all(const std::filesystem::path& path,
                    runner::SourceLocation where = runner::SourceLocation::current());

/// Creates or truncates `path` and writes every byte of `content`.
void write_file(const std::filesystem::path& path, std::string_view content,
                runner::SourceLocation where = runner::SourceLocation::current());

/// True when anything stands at `path` whose metadata can be read (a link is
/// followed).
bool path_exists(const std::filesystem::path& path);

/// The whole content of `path`, which must be valid UTF-8 text.
std::string read_text(const std::filesystem::path& path,
                      runner::SourceLocation where = runner::SourceLocation::current());

// The same steps returning their error, for callers that word the failure
// themselves.

/// The whole content of `path` as bytes; `error` is set when it cannot be
/// read. Only a regular file (or a link to one) is read: anything else (a
/// FIFO, which would block the case for good, a device such as /dev/zero,
/// which never ends) gives a `not_a_regular_file` error, and a directory
/// EISDIR; the kind is looked at on the opened descriptor, which is opened
/// without blocking.
std::string read_bytes(const std::filesystem::path& path, std::error_code& error);

/// The error of a read refused because the path is not a regular file; its
/// message says what it is instead: "not a regular file but a FIFO".
std::error_code not_a_regular_file(mode_t mode);

/// Writes `content` to `path`, creating or truncating it.
std::error_code write_bytes(const std::filesystem::path& path, std::string_view content);

/// The debug description of text that is not UTF-8, as a read reports it.
inline constexpr std::string_view kInvalidUtf8Description =
    "Error { kind: InvalidData, message: \"stream did not contain valid UTF-8\" }";

}  // namespace golden_live
