/*
 * Reads the environment as UTF-16 and returns UTF-8, and writes raw bytes to the standard handles
 * through one shared loop.
 */
#include <windows.h>

#include <algorithm>
#include <limits>

#include "tests/golden_live/fake_tool/tool_io.hpp"
#include "text/wide_text_win32.hpp"

namespace fake_tool {
namespace {

void write_all(DWORD stream, std::string_view bytes) {
  const HANDLE handle = ::GetStdHandle(stream);
  while (!bytes.empty()) {
    DWORD written = 0;
    // WriteFile takes a 32-bit count, so longer output goes in several chunks.
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) return;
    bytes.remove_prefix(written);
  }
}

}  // namespace

std::optional<std::string> environment_variable(const char* name) {
  const std::wstring wide_name(name, name + std::char_traits<char>::length(name));
  const DWORD size = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  // Zero can also mean something other than an unset variable, so the error code decides.
  if (size == 0) {
    if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(size, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
  // The first call counted the terminating null, the second does not: for `abc`, size is 4 and
  // length 3.
  value.resize(length);
  return text::utf8_from_utf16(value);
}

void write_output(std::string_view bytes) {
  write_all(STD_OUTPUT_HANDLE, bytes);
}

void write_errors(std::string_view bytes) {
  write_all(STD_ERROR_HANDLE, bytes);
}

}  // namespace fake_tool
