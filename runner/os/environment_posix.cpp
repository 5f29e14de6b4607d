#include <pwd.h>     // fgetpwent_r
#include <stdio.h>   // fopen
#include <unistd.h>  // getuid

#include <cerrno>   // ERANGE
#include <cstdlib>  // std::getenv
#include <memory>
#include <vector>

#include "runner/os/environment.hpp"

namespace runner::detail {
namespace {

constexpr const char* kAccountsFile = "/etc/passwd";
constexpr std::size_t kLongestLine = 1 << 20;

// The home directory of this process's account in the system's accounts
// file, parsed there rather than asked of the account database: the
// database loads the system's own modules into the process, which in a
// statically linked program come from another C library than its own and
// may fail or crash.
std::optional<std::string> account_home() {
  const std::unique_ptr<FILE, int (*)(FILE*)> accounts(std::fopen(kAccountsFile, "re"),
                                                       &std::fclose);
  if (!accounts) return std::nullopt;
  const uid_t self = getuid();
  std::vector<char> buffer(16384);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int error = fgetpwent_r(accounts.get(), &entry, buffer.data(), buffer.size(), &found);
    // A line longer than the buffer is read again into a larger one.
    if (error == ERANGE && buffer.size() < kLongestLine) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || found == nullptr) return std::nullopt;
    if (found->pw_uid == self && found->pw_dir != nullptr) return std::string(found->pw_dir);
  }
}

}  // namespace

std::optional<std::string> environment_variable(std::string_view name) {
  // getenv is safe here: the runner never changes its own environment.
  if (const char* value = std::getenv(std::string(name).c_str())) return std::string(value);
  if (name == "HOME") return account_home();
  return std::nullopt;
}

}  // namespace runner::detail
