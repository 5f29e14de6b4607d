/*
 * Lists the agent directories and turns an agent's info.json into a LiveRecord. read_live_record
 * passes the file's text through the JSON parser to record_from, then adds `ready` from the disk;
 * a failure at any of the reading or parsing steps becomes a RecordError. is_online sets the
 * finished record against a process probe, because the state in the file alone does not show that
 * the process still runs.
 */
#include "lark/live_record.hpp"

#include <algorithm>  // std::sort
#include <charconv>   // std::from_chars
#include <limits>

#include "json/json_reader.hpp"
#include "lark/agent_id.hpp"
#include "lark/file_text.hpp"
#include "text/path_text.hpp"

namespace lark {
namespace fs = std::filesystem;
namespace {

// A positive integer that fits a process id; 0 otherwise.
long positive_pid(const json::Value* value) {
  if (value == nullptr || !value->is_number()) return 0;
  const std::string& text = value->as_number()->text;
  long pid = 0;
  // from_chars stops at the first character it cannot use: "12.5" leaves `end` at the point and
  // "1e3" at the "e", so both give 0.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  if (error != std::errc{} || end != text.data() + text.size()) return 0;  // fraction, exponent
  if (pid <= 0 || pid > std::numeric_limits<int>::max()) return 0;
  return pid;
}

// Gives the record, or the reason it is refused. Only the state "live" makes pid and started
// compulsory: {"state":"stopped"} is accepted with pid 0 and an empty start time, while
// {"state":"live"} is refused for its pid. `ready` is left false for the caller to fill in.
std::variant<LiveRecord, std::string> record_from(const json::Value& value) {
  if (!value.is_object()) return "not a JSON object";
  const json::Value* state = value.find("state");
  if (state == nullptr || !state->is_string()) return "\"state\" must be a string";
  LiveRecord record;
  record.state = *state->as_string();
  record.pid = positive_pid(value.find("pid"));
  const json::Value* started = value.find("started");
  if (started != nullptr && started->is_string()) record.started = *started->as_string();
  if (record.state == "live") {
    if (record.pid == 0) return "\"pid\" of a live agent must be a positive integer";
    if (started == nullptr || !started->is_string()) {
      return "\"started\" of a live agent must be a string";
    }
  }
  return record;
}

}  // namespace

std::variant<LiveRecord, NoRecord, RecordError> read_live_record(const fs::path& larkery,
                                                                 const std::string& id) {
  const fs::path dir = larkery / id;
  const fs::path info = dir / "info.json";
  const auto invalid = [&info](const std::string& reason) {
    return RecordError{"invalid live record " + text::path_text(info) + ": " + reason};
  };
  auto text = read_file(info);
  if (const auto* error = std::get_if<FileError>(&text)) {
    if (error->missing) return NoRecord{};
    return invalid(error->reason);
  }
  auto parsed = json::parse(std::get<std::string>(text));
  if (const auto* error = std::get_if<json::ParseError>(&parsed)) {
    return invalid(error->description + " at line " + std::to_string(error->line) + " column " +
                   std::to_string(error->column));
  }
  auto record = record_from(std::get<json::Value>(parsed));
  if (const auto* reason = std::get_if<std::string>(&record)) return invalid(*reason);
  LiveRecord live = std::get<LiveRecord>(std::move(record));
  // If the check itself fails, `ready` is false and the agent counts as offline; the record stays
  // valid.
  std::error_code ignored;
  live.ready = fs::exists(dir / "ready", ignored);
  return live;
}

bool is_online(const LiveRecord& record, ProcessProbe probe) {
  // The probe comes last, so it is called only with a pid above zero.
  return record.state == "live" && record.ready && record.pid > 0 && probe(record.pid);
}

std::variant<std::vector<std::string>, RecordError> list_recorded_agents(const fs::path& larkery) {
  std::vector<std::string> ids;
  std::error_code error;
  // Only a confirmed absence gives the empty list. If the check fails, opening the directory below
  // decides the outcome.
  if (!fs::exists(larkery, error) && !error) return ids;
  fs::directory_iterator entries(larkery, error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const std::string name = text::path_text(entries->path().filename());
    std::error_code type_error;
    // An entry whose type cannot be read is skipped without failing the listing.
    if (is_valid_agent_id(name) && entries->is_directory(type_error)) ids.push_back(name);
  }
  // A failed step discards the ids gathered so far, so the caller never mistakes a partial list
  // for a whole one.
  if (error) return RecordError{"cannot list " + text::path_text(larkery) + ": " + error.message()};
  // Directory iteration has no specified order; sorting makes the result repeatable.
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace lark
