#pragma once
/// Standard output's console as the platform knows it: whether it is a
/// terminal, and, where the platform colours text through console attributes
/// rather than escape sequences (the Windows console), those attributes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace runner {

/// A console whose text colour is an attribute word: bits 0-2 the
/// foreground's blue, green and red, bit 3 its intensity, bits 4-7 the
/// background.
class AttributeConsole {
 public:
  virtual ~AttributeConsole() = default;
  /// The attributes in use now; nothing when the output is no console.
  virtual std::optional<std::uint16_t> attributes() = 0;
  /// Sets the attributes of the text written from now on; no effect when the
  /// output is no console.
  virtual void set_attributes(std::uint16_t attributes) = 0;
};

/// Standard output's attribute console: on Windows always (a console or
/// not); on POSIX, where terminals take escape sequences, none.
std::unique_ptr<AttributeConsole> standard_output_console();

/// Whether standard output is a terminal: on POSIX a tty; on Windows a
/// console, or a pipe that `names_pseudo_terminal_pipe` accepts.
bool standard_output_is_terminal();

/// Whether a pipe named `name` (UTF-8, as Windows names it:
/// "\msys-1888ae32e00d56aa-pty0-to-master") is an MSYS or Cygwin
/// pseudo-terminal: after the leading backslash it starts with "msys-" or
/// "cygwin-" and holds "-pty".
bool names_pseudo_terminal_pipe(std::string_view name);

}  // namespace runner
