#pragma once
/// Report text written to a file, for a report kept beside the console's.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "runner/report/report.hpp"

namespace runner {

class FileOutput final : public ReportOutput {
 public:
  /// Creates or truncates `path`. Throws `std::system_error` when it cannot.
  explicit FileOutput(const std::string& path);

  /// Throws `std::system_error` when the bytes cannot be written.
  void write(std::string_view text) override;
  /// Flushes and closes the file; throws `std::system_error` when that
  /// fails. A file not closed here is closed quietly on destruction.
  void close();

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::string path_;
  std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace runner
