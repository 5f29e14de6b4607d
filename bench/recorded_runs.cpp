#include "bench/recorded_runs.hpp"

#include <unistd.h>  // execve

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "bench/bare_runs.hpp"
#include "child_process/capture.hpp"

namespace bench {
namespace {

namespace fs = std::filesystem;

// Set only in the stand-in role: where to record, and the real tool.
constexpr const char* kRecordDirVariable = "SUITE_BENCH_RECORD_DIR";
constexpr const char* kRealToolVariable = "SUITE_BENCH_TOOL";
// The order is part of the record's format: values are written and read back by position, and the
// three of them put the first argument at field 5.
constexpr std::string_view kHomeVariables[] = {"HOME", "USERPROFILE", "QZT_HOME"};

std::string env_text(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
  // again: "aa" with "a" to "ab" gives "abab" and stops.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Flushed here because the destructor would close the file without reporting a failed write.
  if (!out.flush()) die("cannot write " + path.string());
}

// The pointers lead into `texts`, which must outlive them unchanged. The closing null marks the
// end of the array for execve.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Each run is one folder holding a copy of its home and the file
// `invocation`: NUL-separated fields, the home, the working directory, the
// home variables, then the arguments.
RecordedRun read_record(const fs::path& folder, const std::string& tool) {
  std::vector<std::string> fields;
  std::istringstream in(read_file(folder / "invocation"));
  // Every field ends in NUL, so an empty argument comes back as an empty field and the last NUL
  // adds none.
  for (std::string field; std::getline(in, field, '\0');) fields.push_back(field);
  const RecordedRun as_made{.args = {fields.begin() + 5, fields.end()},
                            .cwd = fields.at(1),
                            .home = fields.at(0),
                            .variables = {{"LARK_BINARY", tool}}};
  RecordedRun run = as_made;
  for (std::size_t i = 0; i < std::size(kHomeVariables); ++i)
    run.variables.emplace_back(std::string(kHomeVariables[i]), fields.at(2 + i));
  return run.moved_to((folder / "home").string());
}

}  // namespace

RecordedRun RecordedRun::moved_to(const std::string& new_home) const {
  RecordedRun moved = *this;
  const auto move = [&](std::string& path) {
    // Compares with the old home of `this`, as plain text: with home /a and new home /b, /a/work
    // becomes /b/work, and a path elsewhere stays as it is.
    if (path.starts_with(home)) path.replace(0, home.size(), new_home);
  };
  move(moved.cwd);
  for (auto& [name, value] : moved.variables) move(value);
  moved.home = new_home;
  return moved;
}

bool standing_in_for_the_tool() {
  return std::getenv(kRecordDirVariable) != nullptr;
}

void record_and_run_tool(int argc, char** argv) {
  const std::string tool = env_text(kRealToolVariable);
  const std::string home = env_text("HOME");
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  char name[32];
  // Padded to 20 digits so that sorting by name is sorting by time: without the zeros, 10 would
  // come before 9.
  std::snprintf(name, sizeof name, "case_%020lld", static_cast<long long>(stamp));
  const fs::path folder = fs::path(env_text(kRecordDirVariable)) / name;
  fs::create_directories(folder);
  // Copied before the tool runs, so the record holds the home as the suite prepared it, without
  // the tool's own changes. Symbolic links stay links.
  fs::copy(home, folder / "home", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  // The settings file names the tool the suite was given: this program.
  const fs::path settings = folder / "home/.claude/settings.json";
  std::string settings_text = read_file(settings);
  replace_all(settings_text, fs::canonical("/proc/self/exe").string(), tool);
  write_file(settings, settings_text);
  // The NUL is added as a char; as a string literal it would count as empty and add nothing.
  std::string fields = home + '\0' + fs::current_path().string() + '\0';
  for (std::string_view variable : kHomeVariables)
    fields += env_text(std::string(variable).c_str()) + '\0';
  for (int i = 1; i < argc; ++i) fields += std::string(argv[i]) + '\0';
  write_file(folder / "invocation", fields);

  // Becoming the tool is no child start: this process goes on as the tool.
  std::vector<std::string> arguments(argv, argv + argc);
  arguments[0] = tool;
  std::vector<std::string> environment = child_process::environment_with({{"LARK_BINARY", tool}});
  std::erase_if(environment, [](const std::string& entry) {
    return entry.starts_with(std::string(kRecordDirVariable) + "=") ||
           entry.starts_with(std::string(kRealToolVariable) + "=");
  });
  std::vector<char*> argv_out = pointers_to(arguments);
  std::vector<char*> envp = pointers_to(environment);
  ::execve(tool.c_str(), argv_out.data(), envp.data());
  // Reached only when execve fails, as on success it does not return.
  die("cannot run " + tool + ": " + std::strerror(errno));
}

std::vector<RecordedRun> record_suite_runs(const std::string& suite, const std::string& tool,
                                           const fs::path& record_dir) {
  std::vector<BareRun> recording = {
      {.spec = {.program = suite,
                .args = {"--test-threads", "1"},
                .environment = child_process::environment_with(
                    {{"LARK_BINARY", fs::canonical("/proc/self/exe").string()},
                     {kRecordDirVariable, record_dir.string()},
                     {kRealToolVariable, tool}}),
                .output = child_process::Stream::null(),
                .errors = child_process::Stream::null()}}};
  // `must_pass` keeps its default here, so a suite that fails while recording stops the benchmark.
  // With one worker the time stamps follow the order of the cases.
  run_bare(recording, 1);
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(record_dir)) folders.push_back(entry.path());
  std::sort(folders.begin(), folders.end());  // in the order the suite ran them
  std::vector<RecordedRun> runs;
  for (const fs::path& folder : folders) runs.push_back(read_record(folder, tool));
  return runs;
}

}  // namespace bench
