/*
 * Names and words errors on Windows, where the category of an error code decides how its number is
 * read. A system-category code is a Win32 error, with its own table of kinds and a message fetched
 * from Windows; other codes are read as errno values and use the shared table and the category's
 * own message. Both public functions make the same split, so kind and message agree.
 */
#include <windows.h>

#include <memory>
#include <string_view>

#include "runner/os/error_kind.hpp"
#include "text/wide_text_win32.hpp"

namespace runner::detail {
namespace {

// The kind of a Win32 error code.
std::string_view win32_error_kind(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return "NotFound";
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
      return "PermissionDenied";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return "AlreadyExists";
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return "BrokenPipe";
    case ERROR_INVALID_PARAMETER:
      return "InvalidInput";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return "OutOfMemory";
    case ERROR_DIR_NOT_EMPTY:
      return "DirectoryNotEmpty";
    case ERROR_DIRECTORY:
      return "NotADirectory";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "StorageFull";
    case ERROR_WRITE_PROTECT:
      return "ReadOnlyFilesystem";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY:
      return "ResourceBusy";
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME:
      return "InvalidFilename";
    case ERROR_NOT_SUPPORTED:
    case ERROR_CALL_NOT_IMPLEMENTED:
      return "Unsupported";
    case ERROR_NOT_SAME_DEVICE:
      return "CrossesDevices";
    // A wait that ran out and an operation that timed out have different codes but read the same.
    case WAIT_TIMEOUT:
    case ERROR_TIMEOUT:
      return "TimedOut";
    case ERROR_OPERATION_ABORTED:
      return "Interrupted";
    case ERROR_CANT_RESOLVE_FILENAME:
      return "FilesystemLoop";
    case ERROR_TOO_MANY_LINKS:
      return "TooManyLinks";
    default:
      return "Uncategorized";
  }
}

// Windows' own message for a Win32 error code, as UTF-8 without the line
// break it ends with; "Unknown error <code>" when it has none.
std::string win32_message(DWORD code) {
  wchar_t* allocated = nullptr;
  // With ALLOCATE_BUFFER the function stores a pointer to memory of its own, so it is handed the
  // address of `allocated`, cast to the declared type. IGNORE_INSERTS leaves placeholders such as
  // %1 alone, as no arguments are passed for them.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&allocated), 0, nullptr);
  // The buffer must be freed with LocalFree; a pointer left null by a failed call is not freed.
  const std::unique_ptr<wchar_t, decltype(&LocalFree)> buffer(allocated, &LocalFree);
  if (length == 0 || buffer == nullptr) return "Unknown error " + std::to_string(code);
  std::wstring_view message(buffer.get(), length);
  // "Access is denied.\r\n" becomes "Access is denied."; a message of nothing but such characters
  // ends up empty.
  while (!message.empty() &&
         (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
    message.remove_suffix(1);
  return text::utf8_from_utf16(message);
}

}  // namespace

// The same number means different things: 5 is PermissionDenied in the system category, but EIO,
// hence Uncategorized, in the generic one.
std::string_view os_error_kind(const std::error_code& error) {
  if (error.category() == std::system_category())
    return win32_error_kind(static_cast<DWORD>(error.value()));
  return errno_kind(error.value());
}

std::string os_error_message(const std::error_code& error) {
  if (error.category() == std::system_category())
    return win32_message(static_cast<DWORD>(error.value()));
  return error.message();
}

}  // namespace runner::detail
