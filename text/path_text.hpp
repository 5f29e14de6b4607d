#pragma once
/// A path as UTF-8 text, and back. The suite and the runner keep paths as
/// UTF-8 text wherever they print, compare or pass them on; a path's native
/// string is bytes on POSIX but UTF-16 on Windows, so they convert here and
/// never call `native()` for text.

#include <filesystem>
#include <string>
#include <string_view>

namespace text {

/// The path's text, UTF-8 (on POSIX, its bytes unchanged).
inline std::string path_text(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

/// The path that UTF-8 text names (on POSIX, the bytes unchanged).
inline std::filesystem::path path_from_text(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace text
