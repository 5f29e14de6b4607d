/*
 * Explains a failed golden comparison in the case's output and, when a pending directory is
 * configured, leaves the tool's bytes there. prepare_pending_dir has to run before the cases: it
 * checks the directory and registers the listing for the runner's end. After that,
 * review_golden_difference hands each difference to leave_pending, which notes the outcome in one
 * mutex-guarded record shared by the case threads. The closing list and pending_files both read
 * sorted copies of that record.
 */
#include "tests/golden_live/golden_review.hpp"

#include <algorithm>
#include <iostream>
#include <mutex>
#include <optional>

#include "runner/check.hpp"  // os_error_text
#include "runner/runner_main.hpp"
#include "runner/uncaptured_output.hpp"
#include "tests/golden_live/atomic_file.hpp"
#include "tests/golden_live/file_bytes.hpp"
#include "tests/golden_live/run_ending.hpp"
#include "tests/golden_live/sandbox_system.hpp"  // is_name_taken
#include "tests/golden_live/suite_location.hpp"
#include "tests/golden_live/suite_settings.hpp"
#include "tests/golden_live/suite_stop.hpp"
#include "text/path_text.hpp"
#include "text/utf8.hpp"

namespace golden_live {
namespace {

namespace fs = std::filesystem;

// Filled by case threads, read once at the end. Never destroyed, so the end
// hook may read it however the process ends.
class PendingRecord {
 public:
  void written(std::string path) {
    const std::lock_guard lock(mutex_);
    files_.written.push_back(std::move(path));
  }
  void kept(std::string path) {
    const std::lock_guard lock(mutex_);
    files_.kept.push_back(std::move(path));
  }
  // Sorts a copy taken under the lock, so the result does not depend on which case thread finished
  // first and the record keeps its own order.
  PendingFiles sorted() const {
    const std::lock_guard lock(mutex_);
    PendingFiles files = files_;
    std::ranges::sort(files.written);
    std::ranges::sort(files.kept);
    return files;
  }

 private:
  mutable std::mutex mutex_;
  PendingFiles files_;
};

PendingRecord& record() {
  static auto* files = new PendingRecord;
  return *files;
}

std::string shown(const fs::path& path) {
  return text::utf8_lossy(text::path_text(path));
}

// Into the case's own output, where its report shows it above the failure.
void say(const std::string& line) {
  std::cout << line << std::flush;
}

// Whether `path` is `directory` or lies below it, links followed.
bool lies_within(const fs::path& path, const fs::path& directory) {
  std::error_code error;
  // weakly_canonical resolves the part of the path that exists and keeps the rest, so a pending
  // directory that is not made yet can still be compared.
  const fs::path inner = fs::weakly_canonical(path, error);
  if (error) return false;
  const fs::path outer = fs::weakly_canonical(directory, error);
  if (error) return false;
  const fs::path relative = inner.lexically_relative(outer);
  // Against /r/golden, the path /r/golden/pending gives "pending" and /r/golden itself gives ".",
  // and both count as within; /r/other gives "../other" and does not. An empty result means no
  // relative path exists, as between two Windows drives.
  return !relative.empty() && *relative.begin() != "..";
}

// create_directories also succeeds on an existing directory that takes no new files, so an empty
// probe file is written and removed again. A failure of any of the three steps is returned.
[[nodiscard]] std::error_code make_writable_directory(const fs::path& directory) {
  std::error_code error;
  fs::create_directories(directory, error);
  if (error) return error;
  const fs::path probe = temporary_path_for(directory / ".pending_probe");
  if (std::error_code written = write_bytes(probe, "")) return written;
  fs::remove(probe, error);
  return error;
}

// Makes `name` in `directory` hold `found`, unless another run left other
// bytes there.
void leave_pending(const fs::path& directory, std::string_view name, std::string_view found) {
  const fs::path path = directory / text::path_from_text(name);
  // The file is created rather than overwritten: a taken name comes back as an error, and only
  // then are the bytes already there compared with `found`.
  std::error_code error = create_file_atomically(path, found);
  if (is_name_taken(error)) {
    std::error_code read_error;
    const std::string there = read_bytes(path, read_error);
    // A file that cannot be read back is treated like one with other bytes: it is kept and listed
    // as such.
    if (read_error || there != found) {
      record().kept(shown(path));
      say("GOLDEN_LIVE_PENDING_DIR already holds " + shown(path) +
          " with other bytes, from another run: it is not overwritten\n");
      return;
    }
    // Without this the taken name would be reported below as a failed write, although the wanted
    // bytes are in place.
    error.clear();  // the same bytes, from a run that saw the same
  }
  if (error) {
    say("GOLDEN_LIVE_PENDING_DIR: cannot write " + shown(path) + ": " +
        runner::os_error_text(error) + "\n");
    return;
  }
  record().written(shown(path));
  say("what the tool did is in " + shown(path) + " (GOLDEN_LIVE_PENDING_DIR)\n");
}

void list_pending_files() {
  const PendingFiles files = record().sorted();
  std::string text;
  if (!files.written.empty()) {
    text +=
        "golden files written to GOLDEN_LIVE_PENDING_DIR, what the tool did where it differs:\n";
    for (const std::string& path : files.written) text += "    " + path + "\n";
  }
  if (!files.kept.empty()) {
    text +=
        "golden files not written to GOLDEN_LIVE_PENDING_DIR, as another run left other bytes "
        "there:\n";
    for (const std::string& path : files.kept) text += "    " + path + "\n";
  }
  // A run with nothing to list prints nothing, not even a heading.
  if (!text.empty()) runner::write_uncaptured_stderr(text);
}

}  // namespace

std::string without_cr_before_lf(std::string_view golden) {
  std::string text;
  text.reserve(golden.size());
  for (std::size_t i = 0; i < golden.size(); ++i) {
    // Looks at the input, not at what was already copied: in "\r\r\n" the first CR is followed by
    // a CR and stays, the second is dropped, which leaves "\r\n". The bounds check keeps a CR at
    // the very end.
    if (golden[i] == '\r' && i + 1 < golden.size() && golden[i + 1] == '\n') continue;
    text += golden[i];
  }
  return text;
}

void prepare_pending_dir() {
  const std::optional<fs::path> directory = configured_pending_dir();
  if (!directory) return;
  const std::string named = "GOLDEN_LIVE_PENDING_DIR `" + shown(*directory) + "`";
  const Location golden = locate_golden_dir();
  // Tested before make_writable_directory, so that a refused setting creates nothing in the golden
  // tree. When the golden directory is not found there is nothing to compare with, and the check
  // is skipped.
  if (!golden.not_found && lies_within(*directory, golden.path)) {
    stop_suite(named + " lies in the golden directory " + shown(golden.path) +
               ": it takes what the tool did beside the golden files, never among them");
  }
  if (const std::error_code error = make_writable_directory(*directory)) {
    stop_suite(named + " cannot be made or written: " + runner::os_error_text(error));
  }
  record();  // made before the hook is registered, so it outlives it
  runner::at_runner_end(&list_pending_files);
}

void review_golden_difference(const RunResult& result, std::string_view name,
                              std::string_view found, GoldenMismatch mismatch) {
  // Leaves before anything is said or written, so a killed run adds no file to the pending
  // directory.
  if (killing_signal(result.wait_status)) return;
  const std::string golden = std::string(kGoldenDirUnderRoot) + "/" + std::string(name);
  switch (mismatch) {
    case GoldenMismatch::missing:
      say(golden +
          " does not exist: an update run (GOLDEN_LIVE_UPDATE=1) creates it from what the tool "
          "does\n");
      break;
    case GoldenMismatch::crlf_only:
      say(golden +
          " has CRLF line ends where the tool wrote LF, probably from a checkout that converts "
          "line ends (core.autocrlf), which .gitattributes prevents by marking the golden files "
          "-text: check it out again\n");
      break;
    case GoldenMismatch::differs:
      say("to accept what the tool did as " + golden +
          ", run the suite with GOLDEN_LIVE_UPDATE=1, then review git diff " +
          std::string(kGoldenDirUnderRoot) + "\n");
      break;
  }
  if (const std::optional<fs::path> directory = configured_pending_dir()) {
    leave_pending(*directory, name, found);
  }
}

PendingFiles pending_files() {
  return record().sorted();
}

}  // namespace golden_live
