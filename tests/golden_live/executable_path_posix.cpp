/*
 * Asks the kernel through the /proc/self/exe link, so /proc must be mounted.
 */
#include "tests/golden_live/executable_path.hpp"

namespace golden_live {

std::filesystem::path running_executable(std::error_code& error) {
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

}  // namespace golden_live
