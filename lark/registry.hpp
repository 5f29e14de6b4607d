#pragma once
/// The project's agent-ID registry, `<project>/.claude/LIVE_AGENT_IDS.json`
/// (version 2): the agents known in a project and when each was last active.

#include <ctime>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace lark {

struct RegistryEntry {
  std::string id;  // a valid agent id
  std::time_t last_active = 0;
};

struct Registry {
  std::vector<RegistryEntry> entries;  // in the file's order
  std::string last_used;               // empty when the file names none
};

/// The registry file below a project directory.
std::filesystem::path registry_path(const std::filesystem::path& project_dir);

/// Why a registry file cannot be used, as the command says it:
/// "invalid agent registry <path>: <reason>".
struct RegistryError {
  std::string message;
};

/// The registry at `path`; an absent file is a registry without entries.
/// Anything else that is not a valid version 2 registry (unreadable, not
/// JSON, another version, an entry whose id is no valid agent id or whose
/// time is no timestamp, an id listed twice) is a `RegistryError`.
std::variant<Registry, RegistryError> read_registry(const std::filesystem::path& path);

}  // namespace lark
