#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>  // BCryptGenRandom

#include <string>

#include "tests/golden_live/last_os_error_win32.hpp"
#include "tests/golden_live/sandbox_system.hpp"
#include "tests/golden_live/suite_settings.hpp"

namespace golden_live {
namespace {

using GetTempPathFunction = DWORD(WINAPI*)(DWORD, LPWSTR);

// GetTempPath2W (Windows 11, Server 2022) gives a process running as SYSTEM
// a directory of its own; older systems have only GetTempPathW.
GetTempPathFunction temp_path_function() {
  if (const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll")) {
    if (const FARPROC found = ::GetProcAddress(kernel, "GetTempPath2W"))
      return reinterpret_cast<GetTempPathFunction>(reinterpret_cast<void*>(found));
  }
  return &::GetTempPathW;
}

}  // namespace

std::filesystem::path system_temp_dir(std::error_code& error) {
  error.clear();
  const GetTempPathFunction get_temp_path = temp_path_function();
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD length = get_temp_path(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) {
      // Refused (wine refuses a TMP over MAX_PATH with
      // ERROR_FILENAME_EXCED_RANGE): the case fails naming what was asked for.
      error = last_os_error();
      if (!error) error = std::make_error_code(std::errc::no_such_file_or_directory);
      return configured_windows_temp().value_or(std::filesystem::path());
    }
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(buffer);
    }
    buffer.resize(length + 1);
  }
}

std::error_code create_new_directory(const std::filesystem::path& path) {
  if (::CreateDirectoryW(path.c_str(), nullptr)) return {};
  return last_os_error();
}

bool is_name_taken(const std::error_code& error) {
  return error.category() == std::system_category() &&
         (error.value() == ERROR_ALREADY_EXISTS || error.value() == ERROR_FILE_EXISTS);
}

std::error_code name_taken_error() {
  return {ERROR_ALREADY_EXISTS, std::system_category()};
}

std::uint64_t system_random_seed(std::error_code& error) {
  std::uint64_t seed = 0;
  const NTSTATUS status = ::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&seed), sizeof seed,
                                            BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (BCRYPT_SUCCESS(status)) {
    error.clear();
  } else {
    // The status is no Win32 error code: the generator's failure has none.
    error = std::make_error_code(std::errc::io_error);
  }
  return seed;
}

}  // namespace golden_live
