#include "tests/golden_live/executable_path.hpp"

namespace golden_live {

std::optional<std::filesystem::path> running_executable() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return self;
}

}  // namespace golden_live
