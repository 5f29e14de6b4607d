#pragma once
/// What every `lark live` subcommand is given, and the helpers they share for
/// their exit codes and messages.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "lark/process_probe.hpp"

namespace lark {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // the command failed or refused its input
inline constexpr int kExitUsage = 2;    // the command line itself is wrong

struct CommandContext {
  std::ostream& out;
  std::ostream& err;
  std::optional<std::filesystem::path> data_home;  // nothing when no variable locates it
  std::filesystem::path project_dir;               // the working directory
  ProcessProbe probe = process_is_running;
};

using Operands = std::vector<std::string>;

/// Writes "error: <message>\n\nUsage: <usage>\n" and gives the usage exit code.
int usage_error(std::ostream& err, std::string_view message, std::string_view usage);

/// The data home, or nothing after saying on `err` that it cannot be found.
std::optional<std::filesystem::path> require_data_home(const CommandContext& context);

/// Nothing when `operands` holds exactly the operands named in `names`
/// (e.g. {"<ID>", "<SUMMARY>"}); otherwise reports the usage error of
/// `command` and gives its exit code.
std::optional<int> refuse_operands(const CommandContext& context, std::string_view command,
                                   const Operands& operands,
                                   const std::vector<std::string_view>& names);

}  // namespace lark
