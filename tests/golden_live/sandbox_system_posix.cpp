#include <sys/random.h>  // getrandom
#include <sys/stat.h>    // mkdir

#include <cerrno>

#include "tests/golden_live/sandbox_system.hpp"
#include "tests/golden_live/suite_settings.hpp"

namespace golden_live {

std::filesystem::path system_temp_dir() {
  return configured_tmpdir().value_or("/tmp");
}

std::error_code create_new_directory(const std::filesystem::path& path, bool& name_taken) {
  name_taken = false;
  if (::mkdir(path.c_str(), 0700) == 0) return {};
  name_taken = errno == EEXIST;
  return {errno, std::system_category()};
}

std::error_code name_taken_error() {
  return {EEXIST, std::system_category()};
}

bool system_random_seed(std::uint64_t& seed) {
  return ::getrandom(&seed, sizeof seed, 0) == static_cast<ssize_t>(sizeof seed);
}

}  // namespace golden_live
