#include "tests/golden_live/unread_golden_files.hpp"

#include <algorithm>
#include <mutex>

#include "runner/runner_main.hpp"
#include "runner/uncaptured_output.hpp"
#include "tests/golden_live/suite_location.hpp"
#include "text/path_text.hpp"

namespace golden_live {
namespace {

constexpr std::string_view kGoldenCasePrefix = "golden_";

// Filled by case threads, read once at the end. Never destroyed, so the end
// hook may read it however the process ends.
class ReadFiles {
 public:
  void add(std::string_view name) {
    const std::lock_guard lock(mutex_);
    names_.emplace(name);
  }
  std::set<std::string, std::less<>> names() const {
    const std::lock_guard lock(mutex_);
    return names_;
  }

 private:
  mutable std::mutex mutex_;
  std::set<std::string, std::less<>> names_;
};

ReadFiles& read_files() {
  static auto* files = new ReadFiles;
  return *files;
}

// Whether the run can tell what its cases read: every case ran, and every
// golden case went through all its reads.
bool tells_what_was_read(const runner::FinishedRun* run) {
  if (run == nullptr || !run->every_case_ran) return false;
  return std::ranges::none_of(run->failed_cases, [](const std::string& name) {
    return name.starts_with(kGoldenCasePrefix);
  });
}

void name_unread_files() {
  if (!tells_what_was_read(runner::finished_run())) return;
  const Location golden = locate_golden_dir();
  if (golden.not_found) return;
  const std::vector<std::string> unread = unread_golden_files(golden.path, read_files().names());
  if (unread.empty()) return;
  std::string text =
      "golden files not read by any case (left from a renamed or removed case? remove them):\n";
  for (const std::string& name : unread) {
    text += "    " + std::string(kGoldenDirUnderRoot) + "/" + name + "\n";
  }
  runner::write_uncaptured_stderr(text);
}

}  // namespace

void note_golden_read(std::string_view name) {
  read_files().add(name);
}

std::vector<std::string> unread_golden_files(const std::filesystem::path& directory,
                                             const std::set<std::string, std::less<>>& read) {
  std::vector<std::string> unread;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    std::string name = text::path_text(entry.path().filename());
    if (!read.contains(name)) unread.push_back(std::move(name));
  }
  std::ranges::sort(unread);
  return unread;
}

void name_unread_golden_files_at_end() {
  read_files();  // made before the hook is registered, so it outlives it
  runner::at_runner_end(&name_unread_files);
}

}  // namespace golden_live
