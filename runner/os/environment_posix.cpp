#include <pwd.h>     // getpwuid_r
#include <unistd.h>  // getuid, sysconf

#include <cstdlib>  // std::getenv
#include <vector>

#include "runner/os/environment.hpp"

// The password database is read through glibc's name service, which loads
// modules of the glibc installed at run time: a statically linked program
// (the suite is one) could only use it beside the very glibc it was built
// with, and the linker warns of it. A weak reference keeps a static link
// from taking the lookup in at all; a dynamically linked program gets it as
// before.
#pragma weak getpwuid_r

namespace runner::detail {
namespace {

std::optional<std::string> account_home() {
  if (&getpwuid_r == nullptr) return std::nullopt;  // linked statically: no name service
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
