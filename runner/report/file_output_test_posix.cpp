/*
 * Supplies the report file tests with what POSIX has for them: a FIFO, a new file's mode bits and
 * the text of a missing directory's error.
 */
#include <sys/stat.h>  // mkfifo, stat, umask

#include "runner/report/file_output_test.hpp"

namespace runner::test {

bool make_fifo(const std::filesystem::path& path) {
  return ::mkfifo(path.c_str(), 0600) == 0;
}

std::optional<unsigned> mode_made_under_umask_022(const std::filesystem::path& path,
                                                  const std::function<void()>& make) {
  // The umask belongs to the whole process, so the earlier one is put back after `make`.
  const mode_t umask_now = ::umask(022);
  make();
  ::umask(umask_now);
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return ~0u;  // no file: no mode that could pass
  return status.st_mode & 07777;
}

std::string missing_directory_error_text() {
  return "No such file or directory (os error 2)";
}

}  // namespace runner::test
