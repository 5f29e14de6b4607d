/*
 * Each step here uses the error-code form of its call; apart from path_exists, which answers
 * false, a failure goes to runner::fail_unexpected with the caller's `where`.
 */
#include "tests/golden_live/fixture_files.hpp"

#include "text/utf8.hpp"

namespace golden_live {

void create_dir_all(const std::filesystem::path& path, runner::SourceLocation where) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) runner::fail_unexpected(runner::debug_description(error), where);
}

void write_file(const std::filesystem::path& path, std::string_view content,
                runner::SourceLocation where) {
  if (const std::error_code error = write_bytes(path, content)) {
    runner::fail_unexpected(runner::debug_description(error), where);
  }
}

bool path_exists(const std::filesystem::path& path) {
  std::error_code error;
  // A lookup that fails also gives false, so false does not prove that nothing stands there.
  return std::filesystem::exists(path, error) && !error;
}

std::string read_text(const std::filesystem::path& path, runner::SourceLocation where) {
  std::error_code error;
  std::string content = read_bytes(path, error);
  if (error) runner::fail_unexpected(runner::debug_description(error), where);
  // Checked only after the read succeeded, so a read error is reported as itself.
  if (!text::is_valid_utf8(content))
    runner::fail_unexpected(std::string(kInvalidUtf8Description), where);
  return content;
}

}  // namespace golden_live
