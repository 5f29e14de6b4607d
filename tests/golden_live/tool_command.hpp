#pragma once
/// Where the tool under test is found, and the command that runs it in a
/// sandbox home.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace golden_live {

/// The tool's path: LARK_BINARY when it is set and valid UTF-8 (even when
/// empty), else the default fixed at build time; tests/golden_live/
/// suite_location.hpp says how a relocated suite finds it. Read anew at
/// every call.
std::string tool_path();

/// One run of a program: its arguments, environment additions laid over the
/// suite's own environment, and an optional working directory. All of it goes
/// to the child only; the suite's own environment and directory never change.
class ToolCommand {
 public:
  explicit ToolCommand(std::string program) : program_(std::move(program)) {}

  /// Appends one argument, passed to the program byte for byte.
  ToolCommand& arg(std::string_view argument);
  /// Sets an environment variable for the child; a later setting of the same
  /// name replaces an earlier one.
  ToolCommand& env(std::string_view name, std::string_view value);
  /// Runs the child in `directory` instead of the suite's working directory.
  ToolCommand& current_dir(std::filesystem::path directory);

  const std::string& program() const { return program_; }
  const std::vector<std::string>& args() const { return args_; }
  const std::vector<std::pair<std::string, std::string>>& env_additions() const {
    return env_additions_;
  }
  const std::optional<std::filesystem::path>& working_dir() const { return working_dir_; }

 private:
  std::string program_;
  std::vector<std::string> args_;
  std::vector<std::pair<std::string, std::string>> env_additions_;
  std::optional<std::filesystem::path> working_dir_;
};

/// `<tool> live` with HOME and USERPROFILE set to `home` and QZT_HOME to
/// `home/.qzt` (which is not created here).
ToolCommand live_command(const std::filesystem::path& home);

}  // namespace golden_live
