/*
 * Chooses the data home from environment values and joins paths beneath it; the disk is not
 * consulted, so a returned path need not exist.
 */
#include "lark/data_home.hpp"

namespace lark {
namespace fs = std::filesystem;

std::optional<fs::path> find_data_home(const DataHomeEnvironment& environment) {
  // An empty value counts as unset: with HOME="" the search goes on to USERPROFILE instead of
  // giving the relative path `.qzt`.
  const auto usable = [](const std::optional<fs::path>& value) {
    return value.has_value() && !value->empty();
  };
  if (usable(environment.qzt_home)) return environment.qzt_home;
  if (usable(environment.home)) return *environment.home / ".qzt";
  if (usable(environment.user_profile)) return *environment.user_profile / ".qzt";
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
