#pragma once
/// Removing a directory tree that the tool under test has written into.

#include <filesystem>
#include <optional>
#include <system_error>

namespace golden_live {

/// Why a tree stays: the first entry of it that could not be removed (or
/// opened to be emptied), and the system's error.
struct RemovalFailure {
  std::filesystem::path entry;
  std::error_code error;
};

/// Removes `path` and everything below it, as far as the system allows. It
/// never throws: nothing is answered when nothing is left at `path` (also
/// when nothing was there), else the first failure, so that the caller can
/// name what stays (an immutable file on Linux, a file another process holds
/// open on Windows). Entries that vanish while the walk runs are no failure.
///
/// A directory inside the tree that its owner may not write into, read or
/// enter (the tool made it read-only) gets the owner's read, write and search
/// permission back before its entries are removed; on Windows the read-only
/// attribute of each file and directory is cleared first. Symbolic links
/// (and on Windows junctions and every other reparse point) are removed as
/// links: the walk never follows one, so nothing outside the tree is read,
/// changed or removed, even when a link is put in place of a directory while
/// the walk runs. The walk keeps its own stack, so a deep tree costs heap,
/// not the calling thread's stack; it holds one open descriptor (handle) per
/// level. The system calls are in tree_removal_posix.cpp and
/// tree_removal_win32.cpp.
std::optional<RemovalFailure> remove_tree(const std::filesystem::path& path) noexcept;

}  // namespace golden_live
