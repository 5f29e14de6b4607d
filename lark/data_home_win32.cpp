#include <windows.h>

#include <string>

#include "lark/data_home.hpp"

namespace lark {
namespace {

// Read as UTF-16, the environment's own form: a path is made of it without
// a detour through a code page that may not hold its characters.
std::optional<std::filesystem::path> variable(const wchar_t* name) {
  std::wstring value(64, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length =
        ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::filesystem::path();  // set, but empty
    }
    if (length < value.size()) {
      value.resize(length);
      return std::filesystem::path(value);
    }
    value.resize(length);  // the size it needs, its final null included
  }
}

}  // namespace

DataHomeEnvironment process_environment() {
  return {variable(L"QZT_HOME"), variable(L"HOME"), variable(L"USERPROFILE")};
}

}  // namespace lark
