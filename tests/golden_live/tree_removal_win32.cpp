#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "child_process/unique_handle.hpp"
#include "tests/golden_live/last_os_error_win32.hpp"
#include "tests/golden_live/tree_removal.hpp"

namespace golden_live {

using child_process::UniqueHandle;
namespace {

// What removing an entry needs: deleting it and changing its attributes.
constexpr DWORD kRemoveAccess = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;
// What holding a directory of the walk needs: its attributes only. Asking
// for deletion too would keep the listing of its entries out.
constexpr DWORD kHoldAccess = FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What an entry that resolves elsewhere (a link) fails with:
// ERROR_STOPPED_ON_SYMLINK, which MinGW's headers lack.
constexpr DWORD kStoppedOnLink = 681;

// A long path (a deep tree) in the form that lifts the MAX_PATH limit.
std::wstring extended_length(const std::filesystem::path& path) {
  std::wstring text = path.lexically_normal().make_preferred().native();
  if (text.starts_with(LR"(\\?\)") || !path.is_absolute()) return text;
  if (text.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + text.substr(2);
  return LR"(\\?\)" + text;
}

// The path a walk's entry is named by in a failure: without the prefix
// that lifts the MAX_PATH limit.
std::filesystem::path readable(const std::wstring& path) {
  if (path.starts_with(LR"(\\?\UNC\)")) return LR"(\\)" + path.substr(8);
  if (path.starts_with(LR"(\\?\)")) return path.substr(4);
  return path;
}

// Whether an error says the entry is gone already: no failure then.
bool is_gone(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The first failure of a walk; an entry that is gone already is none.
class FirstFailure {
 public:
  void note(const std::wstring& entry, DWORD error) {
    if (is_gone(error) || failure_) return;
    failure_ = RemovalFailure{readable(entry), {static_cast<int>(error), std::system_category()}};
  }
  std::optional<RemovalFailure> take() { return std::move(failure_); }

 private:
  std::optional<RemovalFailure> failure_;
};

// Opens what stands at `path` itself: a link, a junction or any other
// reparse point is opened as itself, never followed; a directory opens too.
UniqueHandle open_entry(const std::wstring& path, DWORD access, DWORD share) {
  return UniqueHandle(::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                    nullptr));
}

DWORD attributes_of(HANDLE entry) {
  FILE_BASIC_INFO info{};
  if (!::GetFileInformationByHandleEx(entry, FileBasicInfo, &info, sizeof info))
    return INVALID_FILE_ATTRIBUTES;
  return info.FileAttributes;
}

bool is_plain_directory(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A read-only file cannot be deleted, nor a read-only directory on some
// file systems; the flag goes first.
void clear_read_only(HANDLE entry) {
  FILE_BASIC_INFO info{};
  if (!::GetFileInformationByHandleEx(entry, FileBasicInfo, &info, sizeof info)) return;
  if (!(info.FileAttributes & FILE_ATTRIBUTE_READONLY)) return;
  info.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  ::SetFileInformationByHandle(entry, FileBasicInfo, &info, sizeof info);
}

// Removes the entry `entry` holds open (a file, a link, an empty directory)
// once the handle is closed; fails for a directory not yet empty.
bool remove_opened(HANDLE entry) {
  clear_read_only(entry);
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return ::SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof disposition);
}

// Where an open entry is: its volume, and its path on that volume as the
// system resolved it ("\\dir\\name"). (FileNameInfo, not
// GetFinalPathNameByHandleW, which wine cannot give past MAX_PATH.)
struct Place {
  DWORD volume = 0;
  std::wstring name;  // empty: unknown
};

Place place_of(HANDLE entry) {
  BY_HANDLE_FILE_INFORMATION file{};
  if (!::GetFileInformationByHandle(entry, &file)) return {};
  // Room for a usual name first; a longer one (at most 32767 characters)
  // asks again with room for the longest.
  std::vector<unsigned char> buffer(sizeof(FILE_NAME_INFO) + 512 * sizeof(wchar_t));
  while (!::GetFileInformationByHandleEx(entry, FileNameInfo, buffer.data(),
                                         static_cast<DWORD>(buffer.size()))) {
    constexpr std::size_t kLongest = sizeof(FILE_NAME_INFO) + 32768 * sizeof(wchar_t);
    if (::GetLastError() != ERROR_MORE_DATA || buffer.size() >= kLongest) return {};
    buffer.resize(kLongest);
  }
  const auto* info = reinterpret_cast<const FILE_NAME_INFO*>(buffer.data());
  return {file.dwVolumeSerialNumber,
          std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t))};
}

Place inside(const Place& directory, const std::wstring& name) {
  if (directory.name.empty()) return {};
  return {directory.volume,
          directory.name.ends_with(L'\\') ? directory.name + name : directory.name + L"\\" + name};
}

// Whether the open `entry` is what stands at `expected` itself. A link
// Windows knows of is opened as itself (FILE_FLAG_OPEN_REPARSE_POINT), but
// under wine a Unix symbolic link opens as what it points to, a file looking
// like any other: deleting through that handle would delete the target,
// outside the tree. Where the system cannot tell, the entry is not taken for
// itself.
bool is_itself(HANDLE entry, const Place& expected) {
  const Place found = place_of(entry);
  return !found.name.empty() && !expected.name.empty() && found.volume == expected.volume &&
         ::CompareStringOrdinal(found.name.data(), static_cast<int>(found.name.size()),
                                expected.name.data(), static_cast<int>(expected.name.size()),
                                TRUE) == CSTR_EQUAL;
}

// Removes what stands at `path`, whose place is `expected`; what opens as
// something else (a Unix link under wine) stays, and is noted.
void remove_entry(const std::wstring& path, const Place& expected, FirstFailure& failure) {
  const UniqueHandle entry = open_entry(path, kRemoveAccess, kShareAll);
  if (!entry.valid()) {
    failure.note(path, ::GetLastError());
  } else if (!is_itself(entry.get(), expected)) {
    failure.note(path, kStoppedOnLink);
  } else if (!remove_opened(entry.get())) {
    failure.note(path, ::GetLastError());
  }
}

// One directory of the walk, held open without sharing deletion so that it
// cannot be renamed or replaced (by a link, say) while its entries go; the
// directories below it that are still to be removed. Once they are gone the
// hold is let go and the directory opened again to be removed: what stands
// there then is removed as itself, a link as a link, and a directory that
// is not empty stays.
struct Entry {
  std::wstring path;  // as the walk opens it
  Place resolved;     // where the system must resolve it to
};

struct Level {
  Entry entry;
  UniqueHandle hold;
  std::vector<Entry> subdirectories;
};

// Removes every entry of `level` that is not a directory (links among them,
// as links) and notes the directories to descend into.
void clear_files(Level& level, FirstFailure& failure) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW((level.entry.path + L"\\*").c_str(), FindExInfoBasic,
                                           &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    Entry inner{level.entry.path + L"\\" + name, inside(level.entry.resolved, name)};
    if (is_plain_directory(found.dwFileAttributes)) {
      level.subdirectories.push_back(std::move(inner));
    } else {
      remove_entry(inner.path, inner.resolved, failure);
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// Opens `entry` as a level of the walk, or removes it at once when it is not
// a plain directory (a link put in a directory's place is removed as a link).
// A directory that resolves elsewhere (a Unix link under wine) is neither
// entered nor removed.
bool push_level(std::vector<Level>& walk, Entry entry, FirstFailure& failure) {
  UniqueHandle hold = open_entry(entry.path, kHoldAccess, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (!hold.valid()) {
    remove_entry(entry.path, entry.resolved, failure);
    return false;
  }
  if (!is_itself(hold.get(), entry.resolved)) {
    failure.note(entry.path, kStoppedOnLink);
    return false;
  }
  if (!is_plain_directory(attributes_of(hold.get()))) {
    hold.reset();
    remove_entry(entry.path, entry.resolved, failure);
    return false;
  }
  clear_read_only(hold.get());
  walk.push_back(Level{std::move(entry), std::move(hold), {}});
  clear_files(walk.back(), failure);
  return true;
}

bool exists(const std::wstring& path) {
  if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  return !is_gone(::GetLastError());
}

}  // namespace

std::optional<RemovalFailure> remove_tree(const std::filesystem::path& path) noexcept {
  try {
    FirstFailure failure;
    const std::wstring top = extended_length(path);
    // Where the tree must resolve to: its name in its parent, resolved.
    const std::wstring parent = extended_length(path.parent_path());
    const UniqueHandle parent_entry = open_entry(parent, FILE_READ_ATTRIBUTES, kShareAll);
    const Place parent_place = parent_entry.valid() ? place_of(parent_entry.get()) : Place{};
    if (parent_place.name.empty()) {
      // Nothing can be checked against the tree's place: nothing is removed.
      const DWORD error = ::GetLastError();
      if (!exists(top)) return std::nullopt;
      return RemovalFailure{
          path,
          {static_cast<int>(error != 0 ? error : ERROR_PATH_NOT_FOUND), std::system_category()}};
    }
    std::vector<Level> walk;
    push_level(walk, Entry{top, inside(parent_place, path.filename().native())}, failure);
    while (!walk.empty()) {
      Level& current = walk.back();
      if (!current.subdirectories.empty()) {
        Entry next = std::move(current.subdirectories.back());
        current.subdirectories.pop_back();
        push_level(walk, std::move(next), failure);  // may invalidate `current`
        continue;
      }
      // Done with this directory; removing it fails when something was left
      // in it, which was noted first.
      const Entry done = std::move(current.entry);
      walk.pop_back();
      remove_entry(done.path, done.resolved, failure);
    }
    if (!exists(top)) return std::nullopt;
    std::optional<RemovalFailure> first = failure.take();
    if (!first) first = RemovalFailure{path, {ERROR_DIR_NOT_EMPTY, std::system_category()}};
    return first;
  } catch (...) {
    // Out of memory for the walk: what is left stays; a release never fails.
    return RemovalFailure{{}, std::make_error_code(std::errc::not_enough_memory)};
  }
}

}  // namespace golden_live
