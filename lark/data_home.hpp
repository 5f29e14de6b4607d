#pragma once
/// Where the tool keeps its data, and the places of each kind of file in it.
/// Every function that takes an agent id expects one that passed
/// `is_valid_agent_id`.

#include <filesystem>
#include <optional>
#include <string>

namespace lark {

/// The environment variables that locate the data home, each as the path it
/// names; nothing when unset.
struct DataHomeEnvironment {
  std::optional<std::filesystem::path> qzt_home = std::nullopt;
  std::optional<std::filesystem::path> home = std::nullopt;
  std::optional<std::filesystem::path> user_profile = std::nullopt;
};

/// The environment of this process, read by the platform's file: on POSIX
/// the variables' bytes (data_home_posix.cpp); on Windows their UTF-16 text
/// (data_home_win32.cpp), so that a home of any name is found.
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
