#include <pwd.h>     // getpwuid_r
#include <unistd.h>  // getuid, sysconf

#include <cstdlib>  // std::getenv
#include <vector>

#include "runner/os/environment.hpp"

namespace runner::detail {
namespace {

std::optional<std::string> account_home() {
  const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr) {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

}  // namespace

std::optional<std::string> environment_variable(std::string_view name) {
  // getenv is safe here: the runner never changes its own environment.
  if (const char* value = std::getenv(std::string(name).c_str())) return std::string(value);
  if (name == "HOME") return account_home();
  return std::nullopt;
}

}  // namespace runner::detail
