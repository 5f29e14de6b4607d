#include "lark/data_home.hpp"

#include <cstdlib>  // std::getenv

namespace lark {
namespace fs = std::filesystem;

DataHomeEnvironment process_environment() {
  return {std::getenv("QZT_HOME"), std::getenv("HOME"), std::getenv("USERPROFILE")};
}

std::optional<fs::path> find_data_home(const DataHomeEnvironment& environment) {
  const auto usable = [](const char* value) { return value != nullptr && *value != '\0'; };
  if (usable(environment.qzt_home)) return fs::path(environment.qzt_home);
  if (usable(environment.home)) return fs::path(environment.home) / ".qzt";
  if (usable(environment.user_profile)) return fs::path(environment.user_profile) / ".qzt";
  return std::nullopt;
}

fs::path psyche_agents_dir(const fs::path& data_home) {
  return data_home / "psyches" / "tracked" / "agents";
}

fs::path saved_context_path(const fs::path& data_home, const std::string& id) {
  return psyche_agents_dir(data_home) / id / "live_context.md";
}

fs::path larkery_dir(const fs::path& data_home) {
  return data_home / "larkery";
}

}  // namespace lark
