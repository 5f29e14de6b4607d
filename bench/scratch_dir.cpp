#include "bench/scratch_dir.hpp"

#include <linux/magic.h>  // TMPFS_MAGIC
#include <stdlib.h>       // mkdtemp
#include <sys/vfs.h>      // statfs

#include <cstdio>
#include <cstdlib>  // std::atexit
#include <string>

#include "bench/bare_runs.hpp"

namespace bench {
namespace {

constexpr const char* kMemoryBase = "/dev/shm";

// The directory of the one ScratchDir, also removed when the benchmark
// stops early (`die` exits without unwinding).
std::filesystem::path g_made;

void remove_made() {
  std::error_code ignored;
  if (!g_made.empty()) std::filesystem::remove_all(g_made, ignored);
  g_made.clear();
}

bool is_tmpfs(const char* path) {
  struct statfs facts {};
  return ::statfs(path, &facts) == 0 && facts.f_type == TMPFS_MAGIC;
}

}  // namespace

ScratchDir::ScratchDir() : on_tmpfs_(is_tmpfs(kMemoryBase)) {
  if (!on_tmpfs_) std::fprintf(stderr, "%s is no tmpfs: the runs write to /tmp\n", kMemoryBase);
  std::string pattern = std::string(on_tmpfs_ ? kMemoryBase : "/tmp") + "/suite_bench.XXXXXX";
  if (!::mkdtemp(pattern.data())) die("cannot make " + pattern);
  path_ = pattern;
  g_made = path_;
  std::atexit(remove_made);
}

ScratchDir::~ScratchDir() {
  remove_made();
}

}  // namespace bench
