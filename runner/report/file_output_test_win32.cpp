#include <windows.h>

#include <system_error>

#include "runner/check.hpp"  // os_error_text
#include "runner/report/file_output_test.hpp"

namespace runner::test {

bool make_fifo(const std::filesystem::path&) {
  return false;
}

std::optional<unsigned> mode_made_under_umask_022(const std::filesystem::path&,
                                                  const std::function<void()>&) {
  return std::nullopt;
}

// Windows tells a missing directory from a missing file.
std::string missing_directory_error_text() {
  return os_error_text(std::error_code(ERROR_PATH_NOT_FOUND, std::system_category()));
}

}  // namespace runner::test
