#pragma once
/// The command line of the stand-in lark: `lark live <COMMAND> [OPERANDS]`.

#include <string>
#include <vector>

#include "lark/command_context.hpp"

namespace lark {

/// Runs the command named by `arguments` (the words after the program name)
/// in `context` and gives the exit code: 0 success, 1 failure or refusal,
/// 2 usage error.
int run_command_line(const std::vector<std::string>& arguments, const CommandContext& context);

}  // namespace lark
