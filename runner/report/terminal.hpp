#pragma once
/// The console the report is written to: plain standard output, or a terminal
/// that can colour words.

#include <cstdint>
#include <cstdio>  // std::FILE
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runner/report/console.hpp"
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

/// A console coloured through its text attributes (console.hpp). The
/// attributes at start are read once (white on black, 0x07, when there are
/// none) and every reset restores them; a colour keeps their background and
/// sets the foreground's blue, green and red bits (red 4, green 2, yellow 6,
/// cyan 3). Buffered text is flushed before each change, so that it shows in
/// the colour it was written in.
class AttributeConsoleOutput : public ConsoleOutput {
 public:
  AttributeConsoleOutput(std::FILE* stream, std::unique_ptr<AttributeConsole> console);
  bool set_color(Color color) override;
  void reset_color() override;

 private:
  std::FILE* stream_;
  std::unique_ptr<AttributeConsole> console_;
  std::uint16_t original_;
};

/// The report's output on standard output as it was before capture. When
/// `colored`: a terminal object if `settings` lead to a usable terminal
/// description, else one on the console's attributes where the platform has
/// them (Windows), else plain. Not `colored`, it is plain at once: no
/// terminal description is looked up or read.
std::unique_ptr<ReportOutput> open_console_output(bool colored, const Settings& settings);

}  // namespace runner
