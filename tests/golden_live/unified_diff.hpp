#pragma once
/// A unified diff of two texts for people to read, where no difference can
/// hide: control characters, a carriage return, trailing spaces, bytes that
/// are not UTF-8 and a missing final line feed all show.

#include <cstddef>
#include <string>
#include <string_view>

namespace golden_live {

/// How much of a difference is shown.
struct DiffLayout {
  /// Unchanged lines shown before and after each change.
  std::size_t context = 3;
  /// Lines shown after the two name lines; the rest is cut and counted.
  std::size_t max_lines = 100;
  /// Bytes of one line shown (less, to end on a whole UTF-8 sequence); the
  /// rest of a longer line is counted on a line of its own, so that one
  /// endless line costs no more than a short one.
  std::size_t max_line_bytes = 500;
};

/// One line, without its line feed, as the diff shows it: a backslash as
/// "\\", tab and carriage return as "\t" and "\r", other control characters
/// and bytes that do not begin a well-formed UTF-8 sequence as "\x" and two
/// lower-case hexadecimal digits, and each space at the end of the line as
/// "\x20". Everything else, UTF-8 text included, is shown as it is.
std::string visible_line(std::string_view line);

/// "--- <before_name>" and "+++ <after_name>", then each group of changes as
/// a hunk: "@@ -<start>,<count> +<start>,<count> @@" (",<count>" left out
/// when it is 1; the start is the line before when the count is 0) and its
/// lines, kept ones after a space, removed ones after "-", inserted ones
/// after "+", each through `visible_line`. A line without a final line feed
/// is followed by "\ No newline at end of file". A line longer than
/// `layout.max_line_bytes` is shown up to there and followed by
/// "\ <n> more bytes of this line not shown (...)". Past `layout.max_lines`
/// lines the rest is cut, and one line says how many were left out. Every
/// line ends with a line feed. Empty when the texts are equal.
std::string unified_diff(std::string_view before, std::string_view after,
                         std::string_view before_name, std::string_view after_name,
                         DiffLayout layout = {});

}  // namespace golden_live
