/*
 * Reads a project's agent registry and turns its JSON into entries, or into one message saying why
 * it cannot be used. `read_registry` loads and parses the text, `registry_from` checks the top
 * level, and `entry_from` checks each element of `ids`. The two helpers return a bare reason, to
 * which `read_registry` adds the path. The first problem found ends the reading, so callers get a
 * complete registry or none.
 */
#include "lark/registry.hpp"

#include <unordered_set>

#include "json/json_reader.hpp"
#include "lark/agent_id.hpp"
#include "lark/file_text.hpp"
#include "lark/timestamp.hpp"
#include "text/path_text.hpp"

namespace lark {
namespace fs = std::filesystem;
namespace {

// `where` names the element, such as `ids[1]`, and begins the reason. An element that is no
// object, such as a bare string, fails at the id check.
std::variant<RegistryEntry, std::string> entry_from(const json::Value& value,
                                                    const std::string& where) {
  const json::Value* id = value.find("id");
  if (id == nullptr || !id->is_string() || !is_valid_agent_id(*id->as_string())) {
    return where + ".id must be a valid agent id";
  }
  const json::Value* last_active = value.find("last_active");
  const auto time = last_active != nullptr && last_active->is_string()
                        ? parse_utc_timestamp(*last_active->as_string())
                        : std::nullopt;
  if (!time) return where + ".last_active must be a timestamp YYYY-MM-DDTHH:MM:SSZ";
  return RegistryEntry{*id->as_string(), *time};
}

std::variant<Registry, std::string> registry_from(const json::Value& value) {
  if (!value.is_object()) return "not a JSON object";
  const json::Value* version = value.find("version");
  // The number's text is compared, and a string "2" is refused because it is not a number.
  if (version == nullptr || !version->is_number() || version->as_number()->text != "2") {
    return "\"version\" must be 2";
  }
  const json::Value* ids = value.find("ids");
  if (ids == nullptr || !ids->is_array()) return "\"ids\" must be an array";
  Registry registry;
  std::unordered_set<std::string> seen;
  for (std::size_t i = 0; i < ids->as_array()->size(); ++i) {
    auto entry = entry_from((*ids->as_array())[i], "ids[" + std::to_string(i) + "]");
    if (auto* reason = std::get_if<std::string>(&entry)) return std::move(*reason);
    auto& added = std::get<RegistryEntry>(entry);
    // The set keeps its own copy of the id, so the entry can be moved into the registry
    // afterwards. Ids must be unique here because they are how an agent is looked up.
    if (!seen.insert(added.id).second) return "agent id " + added.id + " is listed twice";
    registry.entries.push_back(std::move(added));
  }
  const json::Value* last_used = value.find("last_used");
  // Absent and null both leave `last_used` empty. A string is taken as it is, without checking
  // that it names one of the entries.
  if (last_used != nullptr && !last_used->is_null()) {
    if (!last_used->is_string()) return "\"last_used\" must be a string";
    registry.last_used = *last_used->as_string();
  }
  return registry;
}

}  // namespace

fs::path registry_path(const fs::path& project_dir) {
  return project_dir / ".claude" / "LIVE_AGENT_IDS.json";
}

std::variant<Registry, RegistryError> read_registry(const fs::path& path) {
  const auto invalid = [&path](const std::string& reason) {
    return RegistryError{"invalid agent registry " + text::path_text(path) + ": " + reason};
  };
  auto text = read_file(path);
  if (const auto* error = std::get_if<FileError>(&text)) {
    // Only a missing file is treated as empty; other read failures must surface, or a project with
    // agents would look like one without.
    if (error->missing) return Registry{};
    return invalid(error->reason);
  }
  auto parsed = json::parse(std::get<std::string>(text));
  if (const auto* error = std::get_if<json::ParseError>(&parsed)) {
    return invalid(error->description + " at line " + std::to_string(error->line) + " column " +
                   std::to_string(error->column));
  }
  auto registry = registry_from(std::get<json::Value>(parsed));
  if (const auto* reason = std::get_if<std::string>(&registry)) return invalid(*reason);
  return std::get<Registry>(std::move(registry));
}

}  // namespace lark
