#pragma once
/// The file-system steps of a case's fixtures and file checks. A step that
/// fails ends the case as an unexpected error (a required result held an
/// error), pointing at the caller's line.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "runner/check.hpp"
#include "tests/golden_live/file_bytes.hpp"  // the steps returning their error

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

/// The debug description of text that is not UTF-8, as a read reports it.
inline constexpr std::string_view kInvalidUtf8Description =
    "Error { kind: InvalidData, message: \"stream did not contain valid UTF-8\" }";

}  // namespace golden_live
