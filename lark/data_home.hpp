#pragma once
/// Where the tool keeps its data, and the places of each kind of file in it.
/// Every function that takes an agent id expects one that passed
/// `is_valid_agent_id`.

#include <filesystem>
#include <optional>
#include <string>

namespace lark {

/// The environment variables that locate the data home; nullptr when unset.
struct DataHomeEnvironment {
  const char* qzt_home = nullptr;
  const char* home = nullptr;
  const char* user_profile = nullptr;
};

/// The environment of this process.
DataHomeEnvironment process_environment();

/// QZT_HOME when set and not empty, else `<HOME>/.qzt`, else
/// `<USERPROFILE>/.qzt`; nothing when none of them is set.
std::optional<std::filesystem::path> find_data_home(const DataHomeEnvironment& environment);

/// `<data>/psyches/tracked/agents`: one directory per agent with a saved context.
std::filesystem::path psyche_agents_dir(const std::filesystem::path& data_home);

/// `<data>/psyches/tracked/agents/<id>/live_context.md`.
std::filesystem::path saved_context_path(const std::filesystem::path& data_home,
                                         const std::string& id);

/// `<data>/larkery`: one directory per agent that has run live.
std::filesystem::path larkery_dir(const std::filesystem::path& data_home);

}  // namespace lark
