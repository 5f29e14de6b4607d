/*
 * Builds the command for the tool under test without starting it. live_command looks up the tool's
 * path, then chains the builder methods, each of which changes the object in place and returns it,
 * to add the subcommand and the sandbox variables.
 */
#include "tests/golden_live/tool_command.hpp"

#include <algorithm>

#include "tests/golden_live/suite_location.hpp"
#include "text/path_text.hpp"

namespace golden_live {

std::string tool_path() {
  // Read at every call: nothing in the suite sets the environment, so case
  // threads may read it at once.
  return text::path_text(locate_tool().path);
}

ToolCommand& ToolCommand::arg(std::string_view argument) {
  args_.emplace_back(argument);
  return *this;
}

ToolCommand& ToolCommand::env(std::string_view name, std::string_view value) {
  auto same_name =
      std::ranges::find(env_additions_, name, &std::pair<std::string, std::string>::first);
  if (same_name != env_additions_.end()) {
    // Overwritten in place, so the entry keeps its first position: A=1, B=2, then A=3 leaves A=3,
    // B=2.
    same_name->second = value;
  } else {
    env_additions_.emplace_back(name, value);
  }
  return *this;
}

ToolCommand& ToolCommand::current_dir(std::filesystem::path directory) {
  working_dir_ = std::move(directory);
  return *this;
}

ToolCommand live_command(const std::filesystem::path& home) {
  ToolCommand command(tool_path());
  command.arg("live")
      .env("HOME", text::path_text(home))
      .env("USERPROFILE", text::path_text(home))
      .env("QZT_HOME", text::path_text(home / ".qzt"));
  return command;
}

}  // namespace golden_live
