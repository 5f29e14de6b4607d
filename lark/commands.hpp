#pragma once
/// The `lark live` subcommands. Each takes the operands after its name and
/// gives the process's exit code; its messages go to the context's streams.

#include "lark/command_context.hpp"

namespace lark {

/// `list [--all]`: the online agents, one "<id>\t<pid>\t<started>" line each;
/// with --all every recorded agent, with a fourth column "online"/"offline".
int list_command(const CommandContext& context, const Operands& operands);

/// `list-psyches`: the ids of the agents with a saved context, one per line.
int list_psyches_command(const CommandContext& context, const Operands& operands);

/// `pulse-wait <SECONDS>`: sleeps that long; refuses periods below a minute.
int pulse_wait_command(const CommandContext& context, const Operands& operands);

/// `context-save <ID> <SUMMARY>`: saves the summary as the agent's context.
int context_save_command(const CommandContext& context, const Operands& operands);

/// `psyche-download <ID>`: prints the agent's saved context.
int psyche_download_command(const CommandContext& context, const Operands& operands);

/// `clear-psyche <ID>`: removes the agent's saved context, if any.
int clear_psyche_command(const CommandContext& context, const Operands& operands);

/// `fork <SRC> <NEW>`: copies SRC's saved context to NEW, which must have none.
int fork_command(const CommandContext& context, const Operands& operands);

/// `pick-spec [--resolve <ID>]`: the proposal for the working directory as
/// one JSON object, or whether an id is known to it.
int pick_spec_command(const CommandContext& context, const Operands& operands);

}  // namespace lark
