#pragma once
/// The console the report is written to: plain standard output, or a terminal
/// that can colour words.

#include <cstdio>  // std::FILE
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runner/report/report.hpp"
#include "runner/report/terminfo.hpp"

namespace runner {

/// Writes report text to a stream and flushes every piece at once. A failed
/// write throws `std::system_error`.
class ConsoleOutput : public ReportOutput {
 public:
  explicit ConsoleOutput(std::FILE* stream) : stream_(stream) {}
  void write(std::string_view text) override;

 private:
  std::FILE* stream_;
};

/// A console whose colours come from a terminal description.
class TerminalOutput : public ConsoleOutput {
 public:
  TerminalOutput(std::FILE* stream, const TerminalDescription& description);
  /// False, writing nothing, when the description cannot show `color`.
  bool set_color(Color color) override;
  void reset_color() override;

 private:
  // Expanded once here: the expansion routine is not safe to share.
  std::optional<std::string> red_, green_, yellow_, cyan_, reset_;
};

/// The report's output on standard output as it was before capture. When
/// `colored`, a terminal object if `settings` lead to a usable terminal
/// description; otherwise plain. Not `colored`, it is plain at once: no
/// terminal description is looked up or read.
std::unique_ptr<ReportOutput> open_console_output(bool colored, const Settings& settings);

/// Whether standard output is a terminal. Only POSIX is built; a Windows
/// port would also count an MSYS or Cygwin pseudo-terminal pipe here.
bool stdout_is_terminal();

}  // namespace runner
