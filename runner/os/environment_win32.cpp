#include <windows.h>

#include <vector>

#include "runner/os/environment.hpp"

namespace runner::detail {
namespace {

std::wstring wide(std::string_view utf8) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), length);
  return out;
}

// A byte that never starts UTF-8 text: an unpaired surrogate in the value
// makes it unusable, as a value that is not UTF-8 is on POSIX.
constexpr char kNotUnicode[] = "\xFF";

}  // namespace

std::optional<std::string> environment_variable(std::string_view name) {
  const std::wstring wide_name = wide(name);
  std::vector<wchar_t> value(256);
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD length =
        GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    if (length < value.size()) {
      if (length == 0) return std::string();
      const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, value.data(),
                                           static_cast<int>(length), nullptr, 0, nullptr, nullptr);
      if (size == 0) return std::string(kNotUnicode);
      std::string out(static_cast<std::size_t>(size), '\0');
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, value.data(), static_cast<int>(length),
                          out.data(), size, nullptr, nullptr);
      return out;
    }
    value.resize(length);  // too small: `length` is the size the value needs
  }
}

}  // namespace runner::detail
