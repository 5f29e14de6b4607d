/*
 * Turns results and listed cases into text lines and appends them to a log file. Composing a line
 * is separate from writing it, so `result_log_line` needs no file. Both public write methods end
 * in `write_line`, which flushes after each line and turns a failure into an exception.
 */
#include "runner/report/result_log.hpp"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "runner/os/output_files.hpp"
#include "runner/report/number_text.hpp"

namespace runner {
namespace {

// A short write does not always leave a reason in errno; call it an I/O error then.
std::system_error last_error() {
  // Relies on the caller having cleared errno before the failed call; otherwise an older error
  // could be reported.
  return {errno != 0 ? errno : EIO, std::generic_category()};
}

// The caller takes ownership of the returned handle, which is never null.
std::FILE* opened(const std::string& path) {
  std::error_code error;
  std::FILE* file = open_for_writing(path, error);
  if (file == nullptr) throw std::system_error(error);
  return file;
}

// Visitor for `std::visit`, which compiles only if every verdict type is accepted here. It carries
// the descriptor because the ignore message is stored there, not in the verdict.
struct VerdictWords {
  std::string operator()(const Passed&) const { return "ok"; }
  std::string operator()(const Failed&) const { return "failed"; }
  std::string operator()(const FailedWithNote& v) const { return "failed: " + v.note; }
  std::string operator()(const FailedTimeLimit&) const { return "failed (time limit exceeded)"; }
  std::string operator()(const Measured& v) const { return "bench: " + bench_summary(v.samples); }
  std::string operator()(const Ignored&) const {
    if (descriptor.ignore_message == nullptr) return "ignored";
    return std::string("ignored: ") + descriptor.ignore_message;
  }
  const CaseDescriptor& descriptor;
};

}  // namespace

std::string result_log_line(const CompletedCase& completed) {
  std::string line = std::visit(VerdictWords{*completed.descriptor}, completed.verdict);
  line += ' ';
  line += completed.descriptor->name;
  // A measured time of zero still prints, as " <0.000s>"; only an absent duration is left out.
  if (completed.duration) line += " <" + seconds_three_decimals(*completed.duration) + "s>";
  return line;
}

// The tools that cases start must not inherit the log's descriptor.
ResultLog::ResultLog(const std::string& path) : file_(opened(path)) {}

void ResultLog::write_result(const CompletedCase& completed) {
  write_line(result_log_line(completed));
}

void ResultLog::write_listed(const CaseDescriptor& descriptor) {
  write_line(std::string(descriptor.is_benchmark() ? "benchmark " : "test ") +
             std::string(descriptor.name));
}

void ResultLog::write_line(const std::string& line) {
  errno = 0;
  // The steps stop at the first failure, so errno belongs to that step. Small lines may only reach
  // the stdio buffer in `fwrite`, so a full disk can first show up in the flush.
  if (std::fwrite(line.data(), 1, line.size(), file_.get()) != line.size() ||
      std::fputc('\n', file_.get()) == EOF || std::fflush(file_.get()) != 0) {
    throw last_error();
  }
}

}  // namespace runner
