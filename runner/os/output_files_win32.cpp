/*
 * Opens, creates, renames and removes output files through the Windows API, converting each UTF-8
 * path to a native wide one first. A CreateFileW handle is held by UniqueHandle until stream_of
 * passes it on to a C descriptor and then to a stdio stream, so each step has one owner to close
 * it. What marks a new file as in use is its share mode, which leaves out deletion, rather than a
 * lock. The crash path is stored already converted, so that the dying process only loads a pointer
 * and deletes.
 */
#include <fcntl.h>  // _O_WRONLY, _O_BINARY
#include <io.h>     // _open_osfhandle
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>  // std::free
#include <filesystem>
#include <string>
#include <utility>  // std::exchange, std::move

#include "runner/os/output_files.hpp"
#include "text/path_text.hpp"

namespace runner {
namespace {

// Reads the calling thread's last error, which a later API call may overwrite, so call it straight
// after the failure.
[[nodiscard]] std::error_code last_error() {
  return {static_cast<int>(GetLastError()), std::system_category()};
}

// Sole owner of a file handle. INVALID_HANDLE_VALUE, which CreateFileW returns on failure, stands
// for empty, so a failed open can be wrapped unchecked and tested with valid(). Moving from it or
// calling release() leaves it empty, and the destructor then closes nothing.
class UniqueHandle {
 public:
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&&) = delete;
  ~UniqueHandle() {
    if (valid()) CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE handle_;
};

// Others may read, write, rename or delete the file while such a handle is open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens without inheritance (no security attributes).
UniqueHandle open_handle(const std::string& path, DWORD access, DWORD disposition, DWORD flags) {
  const std::filesystem::path native = text::path_from_text(path);
  return UniqueHandle(
      CreateFileW(native.c_str(), access, kShareAll, nullptr, disposition, flags, nullptr));
}

// A stream over the handle, which it then owns; null with `error` set.
std::FILE* stream_of(UniqueHandle handle, std::error_code& error) {
  if (!handle.valid()) {
    error = last_error();
    return nullptr;
  }
  const int fd =
      _open_osfhandle(reinterpret_cast<std::intptr_t>(handle.get()), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    // The C library reports through errno, not GetLastError, hence the generic category. The
    // handle still owns the file here and closes it on return.
    error = std::error_code(errno, std::generic_category());
    return nullptr;
  }
  handle.release();  // the descriptor owns it now
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) {
    error = std::error_code(errno, std::generic_category());
    // Closes the underlying handle too; errno has been read before this can change it.
    _close(fd);
    return nullptr;
  }
  error.clear();
  return file;
}

// "\\?\C:\x" and "\\?\UNC\server\x" as a reader writes them.
std::wstring without_long_path_prefix(std::wstring path) {
  // Tested first, because the shorter prefix matches these paths too and would leave
  // "UNC\server\x". Dropping 7 of the 8 prefix characters leaves "\server\x", and the added
  // backslash makes it "\\server\x".
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\" + path.substr(7);
  if (path.starts_with(L"\\\\?\\")) return path.substr(4);
  return path;
}

}  // namespace

std::string resolved_path(const std::string& path) {
  // Access 0 asks for no reading or writing, only for facts about the file; the backup flag is
  // what lets a directory be opened. The open follows links, so the handle is the target's.
  const UniqueHandle handle = open_handle(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (!handle.valid()) return path;
  std::wstring final_path(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle.get(), final_path.data(),
                                           static_cast<DWORD>(final_path.size()), 0);
  // On success the length excludes the terminating null, so it is below the buffer size; when the
  // buffer is too small, it is the size needed with the null. With 260 characters of room, a
  // result of 300 means resize to 300 and ask again.
  if (length >= final_path.size()) {
    final_path.resize(length);
    length = GetFinalPathNameByHandleW(handle.get(), final_path.data(),
                                       static_cast<DWORD>(final_path.size()), 0);
  }
  // Zero is a failure, and a length still too large means the name grew between the two calls.
  if (length == 0 || length >= final_path.size()) return path;
  final_path.resize(length);
  return text::path_text(std::filesystem::path(without_long_path_prefix(final_path)));
}

bool names_other_than_a_regular_file(const std::string& path) {
  const UniqueHandle handle = open_handle(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (!handle.valid()) return false;
  // Directories count as disk files as well, so the attribute below has to tell them apart.
  if (GetFileType(handle.get()) != FILE_TYPE_DISK) return true;  // a device or a pipe
  BY_HANDLE_FILE_INFORMATION information{};
  return GetFileInformationByHandle(handle.get(), &information) != 0 &&
         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::FILE* open_for_writing(const std::string& path, std::error_code& error) {
  // A device or a pipe cannot be created or truncated; a file is emptied.
  UniqueHandle handle = open_handle(path, GENERIC_WRITE, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL);
  // A newly opened handle stands at offset 0, so setting the end of file there empties it.
  if (handle.valid() && GetFileType(handle.get()) == FILE_TYPE_DISK &&
      SetEndOfFile(handle.get()) == 0) {
    error = last_error();
    return nullptr;
  }
  return stream_of(std::move(handle), error);
}

std::FILE* create_new_file(const std::string& path, std::error_code& error) {
  // Not shared for deletion: while it is open no other run removes it.
  const std::filesystem::path native = text::path_from_text(path);
  // CREATE_NEW fails when the name exists, with a code that names_taken recognises.
  UniqueHandle handle(CreateFileW(native.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  return stream_of(std::move(handle), error);
}

std::string_view file_name(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::vector<std::string> files_beside(const std::string& path) {
  std::filesystem::path directory = text::path_from_text(path).parent_path();
  // A bare file name has an empty parent, which the iterator could not open.
  if (directory.empty()) directory = ".";
  std::vector<std::string> paths;
  std::error_code error;
  // The error_code overloads end the loop on a failure instead of throwing; paths gathered before
  // it are still returned.
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    paths.push_back(text::path_text(it->path()));
  }
  return paths;
}

namespace {
// Made by the setter, never freed while published: a dying thread may read it.
std::atomic<wchar_t*> g_removed_at_crash{nullptr};
}  // namespace

void set_file_removed_at_crash(const std::string& path) {
  wchar_t* made = path.empty() ? nullptr : _wcsdup(text::path_from_text(path).c_str());
  // Swapped out before it is freed, so that a later load cannot pick up the freed pointer.
  wchar_t* previous = g_removed_at_crash.exchange(made);
  std::free(previous);
}

void remove_file_at_crash() {
  if (const wchar_t* path = g_removed_at_crash.load()) DeleteFileW(path);
}

std::error_code remove_abandoned_file(const std::string& path) {
  // A file still open in a run refuses deletion (a sharing violation).
  const std::filesystem::path native = text::path_from_text(path);
  return DeleteFileW(native.c_str()) != 0 ? std::error_code() : last_error();
}

bool names_taken(const std::error_code& error) {
  // The category matters because stream_of can also report errno values, whose numbers mean other
  // things.
  return error.category() == std::system_category() &&
         (error.value() == ERROR_FILE_EXISTS || error.value() == ERROR_ALREADY_EXISTS);
}

std::error_code touch_file(const std::string& path) {
  // OPEN_ALWAYS creates a missing file and opens an existing one without emptying it.
  const UniqueHandle handle = open_handle(path, GENERIC_WRITE, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL);
  return handle.valid() ? std::error_code() : last_error();
}

std::error_code replace_file(const std::string& from, const std::string& to) {
  const std::filesystem::path source = text::path_from_text(from);
  const std::filesystem::path target = text::path_from_text(to);
  // Without the flag that allows copying, a move to another volume fails rather than turning into
  // a copy and delete.
  if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
    return last_error();
  }
  return {};
}

std::error_code remove_file(const std::string& path) {
  const std::filesystem::path native = text::path_from_text(path);
  if (DeleteFileW(native.c_str()) != 0) return {};
  // Kept in a variable so that the tests and the returned error use the same code.
  const DWORD code = GetLastError();
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
  return {static_cast<int>(code), std::system_category()};
}

}  // namespace runner
