#pragma once
// The platform's part of the report file tests.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace runner::test {

/// Makes a FIFO at `path`; false where the platform has none in its file
/// system (Windows).
bool make_fifo(const std::filesystem::path& path);

/// The permission bits of the file that `make` creates at `path` while the
/// umask is 022; nothing where files have no modes (Windows).
std::optional<unsigned> mode_made_under_umask_022(const std::filesystem::path& path,
                                                  const std::function<void()>& make);

/// The error text of a file made in a directory that does not exist.
std::string missing_directory_error_text();

}  // namespace runner::test
