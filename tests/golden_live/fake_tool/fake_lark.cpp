// A fake `lark` for the suite's own tests, compiled so that it runs on every
// platform the suite runs on. It keeps the tool's contract for the ten
// command cases, and refuses (exit 70) a run whose environment, settings
// file or working directory is not what the suite must give it, so a case
// passing against it proves those too.
//
// FAKE_LARK_MODE=changed_list makes `live list` print a changed listing;
// FAKE_LARK_RECORD=<file> has each run write what it was given into <file>.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/golden_live/fake_tool/tool_io.hpp"
#include "text/path_text.hpp"

namespace {

namespace fs = std::filesystem;
using fake_tool::environment_variable;
using fake_tool::write_errors;
using fake_tool::write_output;

constexpr int kRefused = 70;

std::string variable(const char* name) {
  return environment_variable(name).value_or("");
}

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_file(const fs::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return static_cast<bool>(out);
}

int refuse(const std::string& why) {
  write_errors(why + "\n");
  return kRefused;
}

// What the suite must have set up: HOME and USERPROFILE the same, QZT_HOME
// beside them with the platform's separator, and the settings file naming
// this tool with forward slashes. Empty when all is well.
std::string environment_problem() {
  const std::string home = variable("HOME");
  const std::string expected_data_home =
      home + static_cast<char>(fs::path::preferred_separator) + ".qzt";
  if (home.empty() || variable("USERPROFILE") != home || variable("QZT_HOME") != expected_data_home)
    return "bad environment: " + home + " " + variable("USERPROFILE") + " " + variable("QZT_HOME");
  std::string tool = variable("LARK_BINARY");
  std::replace(tool.begin(), tool.end(), '\\', '/');
  const std::string expected =
      R"({"env":{"LARK":")" + tool + R"(","LIVE":")" + tool + R"( live"},"hooks":{}})";
  const std::optional<std::string> settings =
      read_file(text::path_from_text(home) / ".claude" / "settings.json");
  if (settings != expected) return "bad settings: " + settings.value_or("<unreadable>");
  return {};
}

void record(const std::vector<std::string>& args) {
  const std::optional<std::string> file = environment_variable("FAKE_LARK_RECORD");
  if (!file) return;
  const std::string home = variable("HOME");
  std::string text =
      "HOME=" + home + "\nUSERPROFILE=" + variable("USERPROFILE") +
      "\nQZT_HOME=" + variable("QZT_HOME") + "\nsettings=" +
      read_file(text::path_from_text(home) / ".claude" / "settings.json").value_or("<unreadable>") +
      "\ncwd=" + text::path_text(fs::current_path()) + "\nargs=";
  for (const std::string& arg : args) text += "<" + arg + ">";
  write_file(text::path_from_text(*file), text + "\n");
}

int list() {
  if (variable("FAKE_LARK_MODE") == "changed_list") {
    write_output("2 online live agents\nalpha\r\nbeta");
  } else {
    write_output("0 online live agents\n");
  }
  write_errors("No online live agents. Pass --all to include offline.\n");
  return 0;
}

fs::path context_file(const std::string& agent) {
  return text::path_from_text(variable("QZT_HOME")) / "psyches" / "tracked" / "agents" /
         text::path_from_text(agent) / "live_context.md";
}

int context_save(const std::string& agent, const std::string& context) {
  std::error_code error;
  fs::create_directories(context_file(agent).parent_path(), error);
  return !error && write_file(context_file(agent), context + "\n") ? 0 : 1;
}

int psyche_download(const std::string& agent) {
  if (const std::optional<std::string> saved = read_file(context_file(agent))) {
    write_output(*saved);
    return 0;
  }
  write_errors("NO-CONTEXT:" + agent + "\n");
  return 1;
}

int clear_psyche(const std::string& agent) {
  std::error_code ignored;
  fs::remove(context_file(agent), ignored);
  return 0;
}

int fork(const std::string& source) {
  const fs::path repo = text::path_from_text(variable("HOME")) / "repo";
  std::error_code error;
  if (!fs::equivalent(fs::current_path(), repo, error) || !fs::is_empty(repo, error))
    return refuse("not in an empty repo: " + text::path_text(fs::current_path()));
  if (source.find('/') != std::string::npos || source == "." || source == "..") {
    write_errors("INVALID_SRC:" + source + "\n");
    return 1;
  }
  write_errors("NO_CONTEXT:" + source + "\n");
  return 1;
}

int dispatch(const std::vector<std::string>& args) {
  const std::string command = args.size() > 1 ? args[1] : "";
  const auto operand = [&](std::size_t at) { return args.size() > at ? args[at] : ""; };
  if (command == "list") return list();
  if (command == "list-psyches") {
    write_errors("No psyche agents.\n");
    return 0;
  }
  if (command == "pulse-wait") {
    write_errors("Minimum pulse period is 60 seconds\n");
    return 1;
  }
  if (command == "context-save") return context_save(operand(2), operand(3));
  if (command == "psyche-download") return psyche_download(operand(2));
  if (command == "clear-psyche") return clear_psyche(operand(2));
  if (command == "fork") return fork(operand(2));
  write_errors("error: unrecognized subcommand '" + command + "'\n\nUsage: lark live <COMMAND>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Arguments as the C runtime split them; the tests pass ASCII only.
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  record(args);
  if (args.empty() || args[0] != "live")
    return refuse("expected live, got: " + (args.empty() ? std::string() : args[0]));
  if (const std::string problem = environment_problem(); !problem.empty()) return refuse(problem);
  return dispatch(args);
}
