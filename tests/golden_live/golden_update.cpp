/*
 * Brings golden files in line with what the tool did and prints the list of changed files at exit.
 * prepare_golden_update comes first, before any case: it validates the setting and registers the
 * exit handler. The update functions then compare against the stored value and, on a difference,
 * go through rewrite, which sweeps leftovers, replaces the file and only then notes it in a list
 * shared by the case threads under a lock.
 */
#include "tests/golden_live/golden_update.hpp"

#include <algorithm>
#include <cstdlib>  // std::atexit
#include <mutex>
#include <set>

#include "runner/settings.hpp"
#include "runner/uncaptured_output.hpp"
#include "tests/golden_live/atomic_file.hpp"
#include "tests/golden_live/fixture_files.hpp"
#include "tests/golden_live/golden_store.hpp"
#include "tests/golden_live/run_ending.hpp"
#include "tests/golden_live/suite_location.hpp"
#include "tests/golden_live/suite_settings.hpp"
#include "tests/golden_live/suite_stop.hpp"
#include "text/path_text.hpp"
#include "text/utf8.hpp"

namespace golden_live {
namespace {

// What `exit_code` reads for a run without an exit code of its own.
constexpr std::int32_t kNoExitCode = -1;

// Filled by case threads, read once at exit. Never destroyed, so the exit
// handler may read it whatever order static objects go in.
class RewrittenFiles {
 public:
  void add(std::string path) {
    const std::lock_guard lock(mutex_);
    paths_.push_back(std::move(path));
  }
  // Hands out a sorted copy, so no caller reads the vector while another thread grows it.
  // Duplicates stay: a file rewritten twice is listed twice.
  std::vector<std::string> sorted() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> paths = paths_;
    std::ranges::sort(paths);
    return paths;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> paths_;
};

RewrittenFiles& rewritten() {
  static auto* files = new RewrittenFiles;
  return *files;
}

void list_rewritten_files() {
  const std::vector<std::string> paths = rewritten().sorted();
  if (paths.empty()) return;
  std::string text = "golden files rewritten by GOLDEN_LIVE_UPDATE=1:\n";
  for (const std::string& path : paths) text += "    " + path + "\n";
  runner::write_uncaptured_stderr(text);
}

// Judges the name without its temporary suffix: list_empty.stdout.tmpAb3XyZ counts as
// list_empty.stdout and goes, while README.tmpAb3XyZ stays.
bool is_golden_file_name(std::string_view name) {
  return name.ends_with(".exitcode") || name.ends_with(".stdout");
}

// What an update run killed mid-rewrite left; once per directory, before
// this process's first rewrite there, so it never meets a temporary file of
// this process. Other rewrites wait until it is done.
void remove_leftovers_once(const std::filesystem::path& directory) {
  static std::mutex mutex;
  // A set rather than a flag, because the golden directory can change within a process, as when a
  // test points GOLDEN_LIVE_ROOT elsewhere.
  static auto* swept = new std::set<std::filesystem::path>;
  const std::lock_guard lock(mutex);
  // The directory is entered before the sweep, so the sweep is not repeated for it.
  if (!swept->insert(directory).second) return;
  remove_leftover_temporary_files(directory, is_golden_file_name);
}

// Rewrites the golden file `key` + `extension` with `bytes`, or fails the
// case naming it.
void rewrite(std::string_view key, std::string_view extension, std::string_view bytes,
             runner::SourceLocation where) {
  const std::string name = std::string(key) + std::string(extension);
  const std::filesystem::path directory = golden_dir(where);
  remove_leftovers_once(directory);
  const std::filesystem::path path = directory / name;
  if (const std::error_code error = replace_file_atomically(path, bytes)) {
    runner::fail("Failed to write " + text::utf8_lossy(text::path_text(path)) + ": " +
                     runner::os_error_text(error),
                 where);
  }
  // Reached only after a successful replacement, as runner::fail does not return; the list never
  // names a file left unchanged.
  rewritten().add(std::string(kGoldenDirUnderRoot) + "/" + name);
}

}  // namespace

bool golden_update_requested() {
  const runner::EnvSetting setting = runner::process_settings().read(kGoldenUpdateSetting);
  return setting.is_present() && setting.value == "1";
}

void prepare_golden_update() {
  const runner::EnvSetting setting = runner::process_settings().read(kGoldenUpdateSetting);
  if (setting.state == runner::EnvSetting::State::absent || setting.value.empty() ||
      setting.value == "0") {
    return;
  }
  // A value such as "true" or "01" stops the suite here, since golden_update_requested would
  // quietly read it as off.
  if (setting.value != "1") {
    stop_suite("GOLDEN_LIVE_UPDATE must be 1 (rewrite the golden files) or 0, got: " +
               text::utf8_lossy(setting.value));
  }
  const runner::EnvSetting ci = runner::process_settings().read(kCiSetting);
  if (ci.is_present() && ci.value == "true") {
    stop_suite(
        "GOLDEN_LIVE_UPDATE=1 is refused under CI=true: golden files are rewritten only on a "
        "developer's machine, where the change is reviewed before it is committed");
  }
  rewritten();  // made before the handler is registered, so it outlives it
  // Registered only in update mode, so an ordinary run prints no list.
  std::atexit(list_rewritten_files);
}

void refuse_to_bless_a_broken_run(const RunResult& result, runner::SourceLocation where) {
  // A wait status of 3 << 8 is an ordinary exit with code 3 and passes; SIGTERM | 0x80 is a death
  // by signal and fails.
  const std::optional<std::string> killed = killing_signal(result.wait_status);
  if (!killed) return;
  runner::fail(
      "GOLDEN_LIVE_UPDATE=1 rewrites no golden file from this run: the tool was killed by " +
          *killed + ", so it has no exit code of its own and its output may be cut short",
      where);
}

void update_golden_exit_code(std::string_view key, std::int32_t found,
                             runner::SourceLocation where) {
  // Checked before the comparison, or a file already holding -1 would match and the case would
  // pass.
  if (found == kNoExitCode) {
    runner::fail(
        "GOLDEN_LIVE_UPDATE=1 never writes -1 as a golden exit code: it stands for a run "
        "without an exit code of its own",
        where);
  }
  // Compares numbers, not text: " 0 \r\n" stays as it is when 0 is found. A missing or malformed
  // file yields no value, which equals no number, so it is rewritten.
  if (stored_exit_code(golden_file(std::string(key) + ".exitcode", where)) == found) return;
  rewrite(key, ".exitcode", std::to_string(found) + "\n", where);
}

void update_golden_stdout(std::string_view key, std::string_view found,
                          runner::SourceLocation where) {
  // Asked for through golden_file so that the file is noted as read by the run, even when nothing
  // is rewritten.
  const std::filesystem::path path = golden_file(std::string(key) + ".stdout", where);
  std::error_code error;
  const std::string stored = read_bytes(path, error);
  // The error counts as well as the bytes, so a missing file is not taken for an empty one when
  // the tool printed nothing.
  if (!error && stored == found) return;
  rewrite(key, ".stdout", found, where);
}

std::vector<std::string> rewritten_golden_files() {
  return rewritten().sorted();
}

}  // namespace golden_live
