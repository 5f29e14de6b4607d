// Saved contexts: `<data>/psyches/tracked/agents/<id>/live_context.md`.
#include <algorithm>  // std::sort
#include <optional>
#include <system_error>

#include "lark/agent_id.hpp"
#include "lark/commands.hpp"
#include "lark/data_home.hpp"
#include "lark/file_text.hpp"
#include "text/path_text.hpp"

namespace lark {
namespace fs = std::filesystem;

namespace {

// The saved-context path of a valid `id`; an invalid id is refused before it
// touches a path.
std::optional<fs::path> saved_context_of(const CommandContext& context, const std::string& id) {
  if (!is_valid_agent_id(id)) {
    context.err << "invalid agent id: " << id << "\n";
    return std::nullopt;
  }
  // The id is checked first, so a bad id is reported even when there is no data home.
  const auto data_home = require_data_home(context);
  if (!data_home) return std::nullopt;
  return saved_context_path(*data_home, id);
}

}  // namespace

int list_psyches_command(const CommandContext& context, const Operands& operands) {
  if (auto refused = refuse_operands(context, "list-psyches", operands, {})) return *refused;
  const auto data_home = require_data_home(context);
  if (!data_home) return kExitFailure;

  const fs::path agents = psyche_agents_dir(*data_home);
  std::vector<std::string> ids;
  std::error_code error;
  // `exists` also returns false when it cannot tell, with `error` set. Going on to open the
  // directory in that case lets the failure be reported below, while a directory that is plainly
  // absent leaves `error` clear and counts as having no agents.
  if (fs::exists(agents, error) || error) {
    fs::directory_iterator entries(agents, error);
    // `increment(error)` is used because `++` would throw on failure. A failure ends the loop and
    // is reported after it, so a partial list is not printed.
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
      const std::string name = text::path_text(entries->path().filename());
      // Kept apart from `error`, so that one entry whose file cannot be examined is skipped
      // without ending the listing.
      std::error_code type_error;
      // The name is checked before it becomes part of a path. A directory with a valid name but no
      // saved context in it is left out.
      if (is_valid_agent_id(name) &&
          fs::is_regular_file(saved_context_path(*data_home, name), type_error)) {
        ids.push_back(name);
      }
    }
  }
  if (error) {
    context.err << "cannot list psyche agents in " << text::path_text(agents) << ": "
                << error.message() << "\n";
    return kExitFailure;
  }
  if (ids.empty()) {
    // This goes to the error stream, so a caller reading the output gets zero lines, and the
    // command still succeeds.
    context.err << "No psyche agents.\n";
    return kExitSuccess;
  }
  // Directory iteration has no guaranteed order; sorting makes the output repeatable.
  std::sort(ids.begin(), ids.end());
  for (const std::string& id : ids) context.out << id << "\n";
  return kExitSuccess;
}

int context_save_command(const CommandContext& context, const Operands& operands) {
  if (auto refused = refuse_operands(context, "context-save", operands, {"<ID>", "<SUMMARY>"}))
    return *refused;
  const std::string& id = operands[0];
  const auto saved = saved_context_of(context, id);
  if (!saved) return kExitFailure;
  const fs::path& path = *saved;
  // A newline is always added, so the summary `a` is stored as `a` plus a newline, and one that
  // already ends in a newline gets a second.
  if (const std::error_code error = write_file(path, operands[1] + "\n")) {
    context.err << "cannot save the context of " << id << " to " << text::path_text(path) << ": "
                << error.message() << "\n";
    return kExitFailure;
  }
  return kExitSuccess;
}

int psyche_download_command(const CommandContext& context, const Operands& operands) {
  if (auto refused = refuse_operands(context, "psyche-download", operands, {"<ID>"}))
    return *refused;
  const std::string& id = operands[0];
  const auto saved = saved_context_of(context, id);
  if (!saved) return kExitFailure;
  const fs::path& path = *saved;
  auto text = read_file(path);
  if (const auto* error = std::get_if<FileError>(&text)) {
    // An agent without a saved context gets a fixed prefix followed by the id, which a caller can
    // tell apart from a read failure; the exit code is the same for both.
    if (error->missing) {
      context.err << "NO-CONTEXT:" << id << "\n";
    } else {
      context.err << "cannot read the saved context " << text::path_text(path) << ": "
                  << error->reason << "\n";
    }
    return kExitFailure;
  }
  // The text goes out as it was read, with no newline added, since `context-save` already stored
  // one.
  context.out << std::get<std::string>(text);
  return kExitSuccess;
}

int clear_psyche_command(const CommandContext& context, const Operands& operands) {
  if (auto refused = refuse_operands(context, "clear-psyche", operands, {"<ID>"})) return *refused;
  const std::string& id = operands[0];
  const auto saved = saved_context_of(context, id);
  if (!saved) return kExitFailure;
  const fs::path& path = *saved;
  std::error_code error;
  // `symlink_status` looks at the path itself and does not follow a link, so a symbolic link is
  // refused below even when it points to a regular file.
  const fs::file_status status = fs::symlink_status(path, error);
  // The type is tested before `error` because a library may set the error code for a missing path
  // as well. Nothing to clear counts as success, so the command can be repeated.
  if (status.type() == fs::file_type::not_found) return kExitSuccess;
  // Only a file is a saved context; anything else there is not ours to delete.
  if (!error && status.type() != fs::file_type::regular) {
    context.err << "cannot clear the saved context " << text::path_text(path)
                << ": not a regular file\n";
    return kExitFailure;
  }
  // When the status could not be read, the removal is skipped and that first error is the one
  // reported. A file that vanishes just before `remove` sets no error and so still ends in
  // success.
  if (!error) fs::remove(path, error);
  if (error) {
    context.err << "cannot clear the saved context " << text::path_text(path) << ": "
                << error.message() << "\n";
    return kExitFailure;
  }
  return kExitSuccess;
}

// Both ids are checked before the data home is looked up, the source first. The source is then
// read before the target is examined, so a missing source is reported even if the target already
// has a context.
int fork_command(const CommandContext& context, const Operands& operands) {
  if (auto refused = refuse_operands(context, "fork", operands, {"<SRC>", "<NEW>"}))
    return *refused;
  const std::string& source = operands[0];
  const std::string& target = operands[1];
  if (!is_valid_agent_id(source)) {
    context.err << "INVALID_SRC:" << source << "\n";
    return kExitFailure;
  }
  if (!is_valid_agent_id(target)) {
    context.err << "INVALID_NEW:" << target << "\n";
    return kExitFailure;
  }
  const auto data_home = require_data_home(context);
  if (!data_home) return kExitFailure;

  const fs::path source_path = saved_context_path(*data_home, source);
  auto text = read_file(source_path);
  if (const auto* error = std::get_if<FileError>(&text)) {
    if (error->missing) {
      context.err << "NO_CONTEXT:" << source << "\n";
    } else {
      context.err << "cannot read the saved context " << text::path_text(source_path) << ": "
                  << error->reason << "\n";
    }
    return kExitFailure;
  }
  // A fork never overwrites: the new agent's own context would be lost.
  const fs::path target_path = saved_context_path(*data_home, target);
  std::error_code error;
  // Whatever occupies the path counts as existing, including a link that points nowhere. Forking
  // an agent onto its own id is refused here too, because its context was just read from that same
  // path.
  if (fs::symlink_status(target_path, error).type() != fs::file_type::not_found) {
    context.err << "CONTEXT_EXISTS:" << target << "\n";
    return kExitFailure;
  }
  // The copy is the source text as read; unlike `context-save`, this adds no newline.
  if (const std::error_code write_error = write_file(target_path, std::get<std::string>(text))) {
    context.err << "cannot save the context of " << target << " to " << text::path_text(target_path)
                << ": " << write_error.message() << "\n";
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace lark
