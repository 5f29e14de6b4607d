/*
 * Quotes text for a POSIX shell, and runs programs directly with their output sent to files.
 */
#include "test_support/subprocess.hpp"

namespace test_support {

std::string shell_word(std::string_view text) {
  std::string word = "'";
  // Single quotes allow no escape inside them, so a quote closes the word, adds \' and reopens it:
  // it's becomes 'it'\''s'.
  for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

int run_to_files(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::filesystem::path& out_file, const std::filesystem::path& err_file) {
  // An empty argv throws std::out_of_range at at(0), before begin() + 1 is formed.
  const child_process::ChildSpec spec{
      .program = argv.at(0),
      .args = {argv.begin() + 1, argv.end()},
      .environment = environment,
      .output = child_process::Stream::to_file(out_file),
      .errors = child_process::Stream::to_file(err_file),
  };
  std::error_code error;
  child_process::Child child = child_process::start_child(spec, error);
  if (error) throw std::system_error(error, "cannot start " + argv.at(0));
  return child.reap();
}

}  // namespace test_support
