#pragma once
/// Compiled terminal descriptions (the terminfo format): where they are
/// found, how they are read, and the colour sequences they give.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runner/settings.hpp"

namespace runner {

/// The part of a terminal description that colouring words needs. Absent
/// capabilities stay empty.
struct TerminalDescription {
  std::vector<std::string> names;                  // the names section, split at '|'
  std::optional<std::int32_t> max_colors;          // "colors"
  std::optional<std::string> set_a_foreground;     // "setaf", ANSI colour numbers
  std::optional<std::string> set_foreground;       // "setf", the older colour numbers
  std::optional<std::string> exit_attribute_mode;  // "sgr0"
  std::optional<std::string> orig_pair;            // "op"
};

/// The directories searched for descriptions, in search order: `TERMINFO`;
/// then the entries of `TERMINFO_DIRS` (an empty entry means
/// /usr/share/terminfo), or else ~/.terminfo and the system directories.
std::vector<std::filesystem::path> terminfo_directories(const Settings& settings);

/// The first file describing `term` in `directories`: in each directory, under
/// the name's first letter, then under that letter's code in lower-case hex.
/// A name that could leave the directory (a '/' or "..") finds nothing.
std::optional<std::filesystem::path> find_terminfo_file(
    std::string_view term, const std::vector<std::filesystem::path>& directories);

/// Why a compiled description was refused: a damaged or unknown file, or
/// one that cannot be read.
struct TerminfoError {
  std::string reason;
};

/// Parses a compiled description (the 0432 and 01036 formats).
std::variant<TerminalDescription, TerminfoError> parse_terminfo(std::string_view bytes);

/// Reads and parses the description in `file`.
std::variant<TerminalDescription, TerminfoError> load_terminfo(const std::filesystem::path& file);

/// The eight-colour description of the mintty console, used when `TERM` names
/// nothing known and `MSYSCON` says mintty.
TerminalDescription mintty_description();

/// Whether every colour and reset sequence the report could ask of
/// `description` expands. One that does not marks a broken or hostile
/// description, which is then not used at all.
bool colors_expand(const TerminalDescription& description);

/// The description for standard output's terminal: `TERM` looked up in the
/// databases, else the mintty description, else nothing. A description that
/// cannot be read or whose colours do not expand counts as not found.
std::optional<TerminalDescription> find_terminal_description(const Settings& settings);

/// The sequence that sets foreground colour `number` (0..7 in ANSI order:
/// red 1, green 2, yellow 3, cyan 6). Nothing when the description offers no
/// more colours than `number` or cannot set a foreground.
std::optional<std::string> foreground_sequence(const TerminalDescription& description, int number);

/// The sequence that returns to plain text; nothing when the description has none.
std::optional<std::string> reset_sequence(const TerminalDescription& description);

}  // namespace runner
