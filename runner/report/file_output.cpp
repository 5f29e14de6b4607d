#include "runner/report/file_output.hpp"

#include <cerrno>
#include <random>
#include <system_error>

#include "runner/os/file_error.hpp"
#include "runner/os/output_files.hpp"

namespace runner {
namespace {

// Six random letters or digits.
std::string random_suffix() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device source;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kAlphabet[pick(source)];
  return suffix;
}

// A new file beside `path`, with the mode a new file gets, kept from the
// cases' children; null with `error` set.
std::FILE* create_beside(const std::string& path, std::string& temp_path, std::error_code& error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = path + ".tmp" + random_suffix();
    std::FILE* file = create_new_file(temp_path, error);
    if (file != nullptr || !names_taken(error)) return file;
  }
  return nullptr;
}

// Whether `name` is `report` followed by ".tmp" and six letters or digits.
bool names_a_temporary_of(std::string_view name, std::string_view report) {
  constexpr std::string_view kTag = ".tmp";
  if (name.size() != report.size() + kTag.size() + 6 || !name.starts_with(report)) return false;
  if (name.substr(report.size(), kTag.size()) != kTag) return false;
  for (const char c : name.substr(report.size() + kTag.size())) {
    const bool alphanumeric =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alphanumeric) return false;
  }
  return true;
}

// Removes the report an earlier run left at `path` and the temporary files
// of earlier runs that were killed before they completed theirs. Best
// effort: what cannot be removed is left, and the run goes on.
void clear_earlier_reports(const std::string& path) {
  (void)remove_file(path);
  const std::string_view report_name = file_name(path);
  for (const std::string& beside : files_beside(path)) {
    if (names_a_temporary_of(file_name(beside), report_name)) (void)remove_abandoned_file(beside);
  }
}

// What a stream call left in errno; a short write does not always leave a
// reason there, so it is an I/O error then.
[[nodiscard]] std::error_code last_errno() {
  return {errno != 0 ? errno : EIO, std::generic_category()};
}

}  // namespace

FileOutput::FileOutput(const std::string& path, std::string_view setting)
    : given_path_(path), path_(resolved_path(path)), setting_(setting) {
  std::error_code error;
  if (names_other_than_a_regular_file(path_)) {
    file_.reset(open_for_writing(path_, error));
    if (!file_) fail("create", error);
    return;
  }
  clear_earlier_reports(path_);
  file_.reset(create_beside(path_, temp_path_, error));
  if (!file_) fail("create", error);
  set_file_removed_at_crash(temp_path_);
}

FileOutput::~FileOutput() {
  file_.reset();
  if (!temp_path_.empty()) {
    set_file_removed_at_crash("");
    (void)remove_file(temp_path_);
  }
}

void FileOutput::write(std::string_view text) {
  errno = 0;
  if (!file_ || std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size()) {
    fail("write", last_errno());
  }
}

void FileOutput::complete() {
  if (!file_) return;
  errno = 0;
  if (std::fclose(file_.release()) != 0) fail("write", last_errno());
  if (temp_path_.empty()) return;
  set_file_removed_at_crash("");
  if (const std::error_code error = replace_file(temp_path_, path_)) fail("rename onto", error);
  temp_path_.clear();
}

void FileOutput::fail(std::string_view action, std::error_code error) const {
  throw FileError(error, action, setting_, given_path_);
}

}  // namespace runner
