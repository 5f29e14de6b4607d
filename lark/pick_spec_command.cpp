// `pick-spec`: reads the project's registry and the agents' live records and
// prints the proposal that pick_spec.cpp decides.
#include <ctime>

#include "lark/agent_id.hpp"
#include "lark/commands.hpp"
#include "lark/data_home.hpp"
#include "lark/pick_spec.hpp"

namespace lark {
namespace {

constexpr std::string_view kUsage = "lark live pick-spec [--resolve <ID>]";

int print(const CommandContext& context, const json::Value& value) {
  context.out << json::write(value) << "\n";
  return kExitSuccess;
}

int resolve(const CommandContext& context, const std::string& id) {
  // An invalid id is answered in the output, and never joined onto a path.
  if (!is_valid_agent_id(id)) return print(context, resolve_error(id));
  // A missing registry file reads as an empty registry, so a valid id in a project without one is
  // answered as not known, not as a failure.
  auto registry = read_registry(registry_path(context.project_dir));
  if (const auto* error = std::get_if<RegistryError>(&registry)) {
    context.err << error->message << "\n";
    return kExitFailure;
  }
  return print(context, resolved(id, std::get<Registry>(registry)));
}

int propose_for_project(const CommandContext& context) {
  auto read = read_registry(registry_path(context.project_dir));
  if (const auto* error = std::get_if<RegistryError>(&read)) {
    context.err << error->message << "\n";
    return kExitFailure;
  }
  const Registry& registry = std::get<Registry>(read);
  // One slot per entry, all starting empty: `propose` pairs `online[i]` with `entries[i]`, and a
  // slot left empty means offline.
  std::vector<std::optional<LiveRecord>> online(registry.entries.size());
  // The data home is needed only to look up live records, so a project without agents gets its
  // proposal even where no data home can be found.
  if (!registry.entries.empty()) {
    const auto data_home = require_data_home(context);
    if (!data_home) return kExitFailure;
    for (std::size_t i = 0; i < registry.entries.size(); ++i) {
      auto record = read_live_record(larkery_dir(*data_home), registry.entries[i].id);
      // A record that cannot be used ends the command before anything is printed; counting the
      // agent as offline instead could propose to run one that is live.
      if (const auto* error = std::get_if<RecordError>(&record)) {
        context.err << error->message << "\n";
        return kExitFailure;
      }
      const auto* live = std::get_if<LiveRecord>(&record);
      // Holding a record is not enough: `is_online` must also accept it, using the context's
      // probe.
      if (live != nullptr && is_online(*live, context.probe)) online[i] = *live;
    }
  }
  return print(context, propose(registry, online, std::time(nullptr)));
}

}  // namespace

int pick_spec_command(const CommandContext& context, const Operands& operands) {
  if (operands.empty()) return propose_for_project(context);
  // The first operand is judged before the count, so `foo bar` complains about `foo`, while
  // `--resolve a b` complains about `b`.
  if (operands[0] != "--resolve") {
    return usage_error(context.err, "unexpected argument '" + operands[0] + "' found", kUsage);
  }
  if (operands.size() < 2) {
    return usage_error(context.err,
                       "a value is required for '--resolve <ID>' but none was supplied", kUsage);
  }
  if (operands.size() > 2) {
    return usage_error(context.err, "unexpected argument '" + operands[2] + "' found", kUsage);
  }
  return resolve(context, operands[1]);
}

}  // namespace lark
