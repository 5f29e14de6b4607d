#pragma once
/// Report text written to a file, for a report kept beside the console's
/// (the JUnit document a test driver asks for in XML_OUTPUT_FILE).

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "runner/report/report.hpp"

namespace runner {

/// The text goes to a temporary file beside the path ("<path>.tmpXXXXXX",
/// in the same directory, so the same file system) and is renamed onto the
/// path by `complete`: a reader finds the whole report or none, never a
/// part, even when the run is killed. The report of an earlier run is
/// removed when the output is made, so a run that never completes its
/// report leaves none rather than an older one that would pass for its own;
/// so are the temporary files of earlier runs that were killed (those no
/// running process holds). A link at the path is followed: its
/// target is replaced. A path that names something other than a regular
/// file (/dev/null, a pipe) is written directly instead.
class FileOutput final : public ReportOutput {
 public:
  /// Creates the temporary file; `setting` names the path in errors.
  /// Throws `FileError` (runner/os/file_error.hpp) when it cannot.
  FileOutput(const std::string& path, std::string_view setting);
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;
  /// Removes the temporary file unless `complete` put it in place.
  ~FileOutput() override;

  /// Throws `FileError` when the bytes cannot be written.
  void write(std::string_view text) override;
  /// Flushes and closes the file and renames it onto the path. Throws
  /// `FileError` when that fails; the path is then left as it was.
  void complete() override;

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  [[noreturn]] void fail(std::string_view action, std::error_code error) const;

  std::string given_path_;  // as the setting named it, for messages
  std::string path_;        // where the report ends up
  std::string temp_path_;   // empty when writing to the path directly
  std::string setting_;
  std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace runner
