// `list`: the agents whose live-instance record says they are running.
#include "lark/commands.hpp"
#include "lark/data_home.hpp"
#include "lark/live_record.hpp"

namespace lark {

namespace {

struct Listed {
  std::string id;
  LiveRecord record;
  // Probed once, when the record is read, so that the filter and the state column agree even if
  // the process ends in between.
  bool online = false;
};

// Puts "-" in place of empty text to keep the columns aligned: an offline agent with neither pid
// nor start time is listed as its id, "-", "-", "offline".
std::string field(const std::string& text) {
  return text.empty() ? "-" : text;
}

void write_line(std::ostream& out, const Listed& agent, bool with_state) {
  out << agent.id << '\t' << (agent.record.pid > 0 ? std::to_string(agent.record.pid) : "-") << '\t'
      << field(agent.record.started);
  if (with_state) out << '\t' << (agent.online ? "online" : "offline");
  out << '\n';
}

}  // namespace

int list_command(const CommandContext& context, const Operands& operands) {
  bool all = false;
  // Operands are checked before the data home, so a wrong command line gives kExitUsage even where
  // no data home is found. Repeating --all changes nothing.
  for (const std::string& operand : operands) {
    if (operand != "--all") {
      return usage_error(context.err, "unexpected argument '" + operand + "' found",
                         "lark live list [--all]");
    }
    all = true;
  }
  const auto data_home = require_data_home(context);
  if (!data_home) return kExitFailure;

  const auto larkery = larkery_dir(*data_home);
  auto ids = list_recorded_agents(larkery);
  if (const auto* error = std::get_if<RecordError>(&ids)) {
    context.err << error->message << "\n";
    return kExitFailure;
  }
  // Lines are held back until all records have been read: a single invalid one ends the command
  // with kExitFailure and nothing on `out`.
  std::vector<Listed> agents;
  for (const std::string& id : std::get<std::vector<std::string>>(ids)) {
    auto record = read_live_record(larkery, id);
    if (const auto* error = std::get_if<RecordError>(&record)) {
      context.err << error->message << "\n";
      return kExitFailure;
    }
    // An agent directory without a record matches neither test and is left out, even with --all.
    if (const auto* live = std::get_if<LiveRecord>(&record)) {
      const bool online = is_online(*live, context.probe);
      if (online || all) agents.push_back({id, *live, online});
    }
  }
  if (agents.empty()) {
    if (all) {
      context.out << "0 live agents\n";
    } else {
      context.out << "0 online live agents\n";
      context.err << "No online live agents. Pass --all to include offline.\n";
    }
    return kExitSuccess;
  }
  for (const Listed& agent : agents) write_line(context.out, agent, all);
  return kExitSuccess;
}

}  // namespace lark
