/*
 * Turns bad command lines and a data home that cannot be located into a message on `err` and a
 * result that tells the caller to stop. refuse_operands builds the usage line from the operand
 * names and passes on the exit code of usage_error; an empty result lets the command go on.
 */
#include "lark/command_context.hpp"

namespace lark {

int usage_error(std::ostream& err, std::string_view message, std::string_view usage) {
  err << "error: " << message << "\n\nUsage: " << usage << "\n";
  return kExitUsage;
}

std::optional<std::filesystem::path> require_data_home(const CommandContext& context) {
  if (!context.data_home) {
    context.err << "cannot find the data home: set QZT_HOME or HOME\n";
  }
  return context.data_home;
}

std::optional<int> refuse_operands(const CommandContext& context, std::string_view command,
                                   const Operands& operands,
                                   const std::vector<std::string_view>& names) {
  std::string usage = "lark live " + std::string(command);
  for (std::string_view name : names) usage += " " + std::string(name);
  if (operands.size() < names.size()) {
    std::string missing;
    for (std::size_t i = operands.size(); i < names.size(); ++i) {
      missing += " " + std::string(names[i]);
    }
    return usage_error(context.err, "the following required arguments were not provided:" + missing,
                       usage);
  }
  // There is at least one operand too many here, so the index is in range. With two names and four
  // operands, operands[2] is reported and the fourth goes unmentioned.
  if (operands.size() > names.size()) {
    return usage_error(context.err, "unexpected argument '" + operands[names.size()] + "' found",
                       usage);
  }
  return std::nullopt;
}

}  // namespace lark
