#pragma once
/// The plain-text result log (`--logfile`): one line per result or listed case.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "runner/case.hpp"
#include "runner/report/completed_case.hpp"

namespace runner {

class ResultLog {
 public:
  /// Creates or truncates the file. Throws `std::system_error` when it cannot.
  explicit ResultLog(const std::string& path);

  /// "ok name", "failed: note name", "ignored: message name"... with the
  /// duration when the case was timed. Throws `std::system_error` on failure.
  void write_result(const CompletedCase& completed);
  /// "test name" or "benchmark name".
  void write_listed(const CaseDescriptor& descriptor);

 private:
  void write_line(const std::string& line);

  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
};

/// The result log's line for one result, without its line end.
std::string result_log_line(const CompletedCase& completed);

}  // namespace runner
