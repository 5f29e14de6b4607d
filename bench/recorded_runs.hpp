#pragma once
/// The fifteen runs of the tool the suite makes, recorded from the suite
/// itself so that a floor replaying them cannot drift from what the cases
/// do. The suite is run once with the benchmark standing in for the tool: in
/// that role it copies the sandbox home it is given (fixtures and all),
/// notes the arguments, the working directory and the home variables, then
/// becomes the real tool.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace bench {

using Additions = std::vector<std::pair<std::string, std::string>>;

/// One run of the tool as a case made it, read back from its record.
struct RecordedRun {
  std::vector<std::string> args;  // after the tool's path
  std::string cwd;
  std::string home;     // the recorded home
  Additions variables;  // LARK_BINARY and the home variables

  /// The same run with its home at `home` instead (its working directory
  /// and variables moved along).
  RecordedRun moved_to(const std::string& new_home) const;
};

/// Whether this process was started to stand in for the tool.
bool standing_in_for_the_tool();

/// The stand-in role: records this run, then becomes the real tool with the
/// suite's arguments.
[[noreturn]] void record_and_run_tool(int argc, char** argv);

/// Runs `suite` once with one worker and this program as its tool, keeping
/// the records in `record_dir`, and reads them back in the order the suite
/// made the runs, each in its own copy of the home the suite prepared.
std::vector<RecordedRun> record_suite_runs(const std::string& suite, const std::string& tool,
                                           const std::filesystem::path& record_dir);

}  // namespace bench
