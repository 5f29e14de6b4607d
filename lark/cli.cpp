/*
 * Dispatches the command line in two steps, first the word "live" and then a table lookup of the
 * second word, and returns the exit code of the command found or of the usage error for the level
 * that failed.
 */
#include "lark/cli.hpp"

#include <string_view>

#include "lark/commands.hpp"

namespace lark {
namespace {

struct Subcommand {
  std::string_view name;
  int (*run)(const CommandContext&, const Operands&);
};

constexpr Subcommand kLiveSubcommands[] = {
    {"list", list_command},
    {"list-psyches", list_psyches_command},
    {"pulse-wait", pulse_wait_command},
    {"context-save", context_save_command},
    {"psyche-download", psyche_download_command},
    {"clear-psyche", clear_psyche_command},
    {"fork", fork_command},
    {"pick-spec", pick_spec_command},
};

// Here arguments still starts with "live", so the subcommand is at index 1 and two words are
// needed before it is read.
int run_live(const std::vector<std::string>& arguments, const CommandContext& context) {
  constexpr std::string_view kUsage = "lark live <COMMAND>";
  if (arguments.size() < 2) return usage_error(context.err, "a subcommand is required", kUsage);
  const std::string& word = arguments[1];
  for (const Subcommand& subcommand : kLiveSubcommands) {
    if (subcommand.name == word) {
      // With exactly two words both iterators are equal, and the command gets an empty operand
      // list.
      return subcommand.run(context, Operands(arguments.begin() + 2, arguments.end()));
    }
  }
  return usage_error(context.err, "unrecognized subcommand '" + word + "'", kUsage);
}

}  // namespace

int run_command_line(const std::vector<std::string>& arguments, const CommandContext& context) {
  constexpr std::string_view kUsage = "lark <COMMAND>";
  if (arguments.empty()) return usage_error(context.err, "a subcommand is required", kUsage);
  if (arguments[0] != "live") {
    return usage_error(context.err, "unrecognized subcommand '" + arguments[0] + "'", kUsage);
  }
  return run_live(arguments, context);
}

}  // namespace lark
