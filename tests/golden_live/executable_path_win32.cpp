#include <windows.h>

#include <string>

#include "tests/golden_live/executable_path.hpp"
#include "tests/golden_live/last_os_error_win32.hpp"

namespace golden_live {

std::filesystem::path running_executable(std::error_code& error) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      error = last_os_error();
      return {};
    }
    // A name that filled the buffer may have been cut short.
    if (length < buffer.size()) {
      buffer.resize(length);
      error.clear();
      return std::filesystem::path(buffer);
    }
    // No path is longer than 32767 characters.
    if (buffer.size() >= 32768) {
      error = std::error_code(ERROR_INSUFFICIENT_BUFFER, std::system_category());
      return {};
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace golden_live
