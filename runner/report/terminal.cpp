/*
 * Writes the report to a stream piece by piece and colours words in one of two ways: with byte
 * sequences prepared from a terminal description and sent like other text, or with attribute
 * changes on a console object. Writes and attribute changes first ask a ReportStreamWrite gate and
 * do nothing when it refuses. open_console_output picks the class, trying a description first,
 * then console attributes, then plain output.
 */
#include "runner/report/terminal.hpp"

#include <cerrno>
#include <system_error>

#include "runner/os/report_stream_gate.hpp"
#include "runner/os/standard_streams.hpp"

namespace runner {
namespace {

// Colour numbers of terminal descriptions.
int color_number(Color color) {
  switch (color) {
    case Color::red:
      return 1;
    case Color::green:
      return 2;
    case Color::yellow:
      return 3;
    case Color::cyan:
      return 6;
  }
  // White, for a value that no case names.
  return 7;
}

// The attribute bits of the foreground colours: blue 1, green 2, red 4.
std::uint16_t attribute_bits(Color color) {
  // Red and blue trade places against color_number: red is 4 here and 1 there, yellow 6 and 3,
  // cyan 3 and 6.
  switch (color) {
    case Color::red:
      return 4;
    case Color::green:
      return 2;
    case Color::yellow:
      return 6;
    case Color::cyan:
      return 3;
  }
  return 7;
}

// The low half of the attribute byte is the foreground and the high half the background.
constexpr std::uint16_t kWhiteOnBlack = 0x07;
constexpr std::uint16_t kBackground = 0xF0;

}  // namespace

void ConsoleOutput::write(std::string_view text) {
  const ReportStreamWrite gate;
  if (!gate) return;  // a crashed case's output was the last
  // Cleared so that an error left by an earlier call is not reported as the cause.
  errno = 0;
  // An empty piece skips fwrite but still flushes the stream.
  const bool written =
      (text.empty() || std::fwrite(text.data(), 1, text.size(), stream_) == text.size()) &&
      std::fflush(stream_) == 0;
  if (!written) {
    // fwrite and fflush leave errno set to the cause; keep it when there is one.
    throw std::system_error(errno != 0 ? errno : EIO, std::generic_category(),
                            "writing the report");
  }
}

TerminalOutput::TerminalOutput(std::FILE* stream, const TerminalDescription& description)
    : ConsoleOutput(stream),
      red_(foreground_sequence(description, color_number(Color::red))),
      green_(foreground_sequence(description, color_number(Color::green))),
      yellow_(foreground_sequence(description, color_number(Color::yellow))),
      cyan_(foreground_sequence(description, color_number(Color::cyan))),
      reset_(reset_sequence(description)) {}

bool TerminalOutput::set_color(Color color) {
  const std::optional<std::string>* sequence = nullptr;
  switch (color) {
    case Color::red:
      sequence = &red_;
      break;
    case Color::green:
      sequence = &green_;
      break;
    case Color::yellow:
      sequence = &yellow_;
      break;
    case Color::cyan:
      sequence = &cyan_;
      break;
  }
  // The pointer is null for a value no case names; the optional is empty when the description gave
  // no sequence for this colour.
  if (sequence == nullptr || !*sequence) return false;
  write(**sequence);
  return true;
}

void TerminalOutput::reset_color() {
  if (reset_) write(*reset_);
}

// The console must not be null. original_ is declared after console_, so the pointer has been
// moved in before its attributes are read.
AttributeConsoleOutput::AttributeConsoleOutput(std::FILE* stream,
                                               std::unique_ptr<AttributeConsole> console)
    : ConsoleOutput(stream),
      stream_(stream),
      console_(std::move(console)),
      original_(console_->attributes().value_or(kWhiteOnBlack)) {}

bool AttributeConsoleOutput::set_color(Color color) {
  const ReportStreamWrite gate;
  if (!gate) return true;
  std::fflush(stream_);
  // Starting from 0x1E, yellow on blue, the mask leaves 0x10 and red adds 4, which gives 0x14. The
  // intensity bit of the start is dropped with the old foreground.
  console_->set_attributes(
      static_cast<std::uint16_t>((original_ & kBackground) | attribute_bits(color)));
  return true;
}

void AttributeConsoleOutput::reset_color() {
  const ReportStreamWrite gate;
  if (!gate) return;
  std::fflush(stream_);
  console_->set_attributes(original_);
}

std::unique_ptr<ReportOutput> open_console_output(bool colored, const Settings& settings) {
  if (!colored) return std::make_unique<ConsoleOutput>(real_stdout());
  if (auto description = find_terminal_description(settings)) {
    return std::make_unique<TerminalOutput>(real_stdout(), *description);
  }
  if (auto console = standard_output_console()) {
    return std::make_unique<AttributeConsoleOutput>(real_stdout(), std::move(console));
  }
  return std::make_unique<ConsoleOutput>(real_stdout());
}

}  // namespace runner
