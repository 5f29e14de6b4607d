/*
 * Asks the kernel and the suite settings for what a sandbox needs, handing failures back as
 * system-category error codes.
 */
#include <sys/random.h>  // getrandom
#include <sys/stat.h>    // mkdir

#include <cerrno>

#include "tests/golden_live/sandbox_system.hpp"
#include "tests/golden_live/suite_settings.hpp"

namespace golden_live {

std::filesystem::path system_temp_dir(std::error_code& error) {
  error.clear();
  return configured_tmpdir().value_or("/tmp");
}

// `mkdir` tests for the name and takes it in one step, so two processes drawing the same name
// cannot both succeed.
std::error_code create_new_directory(const std::filesystem::path& path) {
  if (::mkdir(path.c_str(), 0700) == 0) return {};
  return {errno, std::system_category()};
}

bool is_name_taken(const std::error_code& error) {
  return error == name_taken_error();
}

std::error_code name_taken_error() {
  return {EEXIST, std::system_category()};
}

std::uint64_t system_random_seed(std::error_code& error) {
  std::uint64_t seed = 0;
  // Zero flags select the ordinary random source, waiting if it is not yet initialised.
  const ssize_t got = ::getrandom(&seed, sizeof seed, 0);
  if (got == static_cast<ssize_t>(sizeof seed)) {
    error.clear();
  } else {
    // A short read leaves errno as it was: it names no cause of its own.
    error = {got < 0 ? errno : EIO, std::system_category()};
  }
  return seed;
}

}  // namespace golden_live
