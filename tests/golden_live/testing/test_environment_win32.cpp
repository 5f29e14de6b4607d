/*
 * Reads and changes the process environment through the wide Windows calls, converting between
 * UTF-8 and UTF-16 on the way.
 */
#include <windows.h>

#include <filesystem>

#include "tests/golden_live/testing/test_environment.hpp"
#include "text/path_text.hpp"

namespace golden_live::test_support {
namespace {

// UTF-8 and UTF-16 converted as paths are.
std::wstring wide(const std::string& utf8) {
  return text::path_from_text(utf8).native();
}

}  // namespace

std::optional<std::string> test_environment(const char* name) {
  const std::wstring wide_name = wide(name);
  // With no buffer the call returns the size needed, terminating null included: 4 for the value
  // "abc".
  const DWORD size = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) {
    if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(size, L'\0');
  // On success the second call returns the length without the terminator, so the resize drops the
  // spare character: 4 becomes 3.
  value.resize(::GetEnvironmentVariableW(wide_name.c_str(), value.data(), size));
  return text::path_text(std::filesystem::path(value));
}

void set_test_environment(const char* name, const std::optional<std::string>& value) {
  ::SetEnvironmentVariableW(wide(name).c_str(), value ? wide(*value).c_str() : nullptr);
}

}  // namespace golden_live::test_support
