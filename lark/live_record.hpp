#pragma once
/// Live-instance records: `<data>/larkery/<id>/info.json`, written by a live
/// agent, with an empty `ready` file beside it once the agent is up.

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "lark/process_probe.hpp"

namespace lark {

struct LiveRecord {
  std::string state;    // "live" while the agent runs
  long pid = 0;         // the agent's process; 0 when the record names none
  std::string started;  // when it started, as written; empty when not given
  bool ready = false;   // the `ready` file exists
};

/// No record: the agent has never run live (or its directory holds no info.json).
struct NoRecord {};

/// Why live records cannot be read, as the command says it.
struct RecordError {
  std::string message;
};

/// The record of agent `id` (a valid agent id), nothing, or why it is
/// unusable ("invalid live record <path>: <reason>"). A record whose state is
/// "live" must name a positive integer pid and a `started` text.
std::variant<LiveRecord, NoRecord, RecordError> read_live_record(
    const std::filesystem::path& larkery, const std::string& id);

/// Online: the state is "live", `ready` exists and the process is running.
bool is_online(const LiveRecord& record, ProcessProbe probe);

/// The ids of the agent directories under `larkery` (directories whose name
/// is a valid agent id), in byte order; an absent `larkery` has none. On
/// failure, why ("cannot list <path>: <reason>").
std::variant<std::vector<std::string>, RecordError> list_recorded_agents(
    const std::filesystem::path& larkery);

}  // namespace lark
