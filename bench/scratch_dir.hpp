#pragma once
/// Where a benchmark keeps what its runs write: a fresh directory in memory
/// (tmpfs), so that a disk's latency does not hide the costs it measures.

#include <filesystem>

namespace bench {

/// A new directory under /dev/shm where that is tmpfs, else under /tmp (with
/// a line on standard error saying so); removed with everything in it when
/// this goes or the process exits. One at a time.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  /// Whether it is in memory.
  bool on_tmpfs() const { return on_tmpfs_; }

 private:
  std::filesystem::path path_;
  bool on_tmpfs_ = false;
};

}  // namespace bench
