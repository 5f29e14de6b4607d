#pragma once
/// A file the runner writes for another program (a test driver's protocol
/// files, the JUnit document it asks for) that the file system refuses.
/// Unlike an error of the report stream or the result log, whose wording is
/// fixed, its message names the setting that named the file and the path.

#include <string>
#include <string_view>
#include <system_error>

#include "runner/check.hpp"  // os_error_text

namespace runner {

class FileError : public std::system_error {
 public:
  /// "cannot <action> <setting> `<path>`: <system message> (os error <code>)"
  /// (the error as `os_error_text` shows it);
  /// `action` is a verb such as "create" or "remove".
  FileError(std::error_code code, std::string_view action, std::string_view setting,
            std::string_view path)
      : std::system_error(code),
        message_("cannot " + std::string(action) + " " + std::string(setting) + " `" +
                 std::string(path) + "`: " + os_error_text(code)) {}

  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

}  // namespace runner
