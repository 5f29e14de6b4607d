#pragma once
/// A line diff: the edit script that turns one list of lines into another,
/// found with Myers' O(ND) algorithm.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace golden_live {

/// `text` cut after each line feed; each line keeps its line feed, and the
/// last one has none when `text` does not end with one. Empty text has no
/// lines.
std::vector<std::string_view> split_lines(std::string_view text);

/// One step of an edit script, in the order the lines are read. A kept line
/// is in both lists, a removed one in `before` only, an inserted one in
/// `after` only; for a line of one list, the index into the other is where
/// it stands between that list's lines.
struct LineEdit {
  enum class Kind { keep, remove, insert };
  Kind kind;
  std::size_t before = 0;
  std::size_t after = 0;
  friend bool operator==(const LineEdit&, const LineEdit&) = default;
};

/// Beyond this many removed and inserted lines the search gives up.
inline constexpr std::size_t kMaxSearchedEdits = 1000;

/// An edit script from `before` to `after`: every line of both once, in
/// order. It is a shortest one, removals before insertions where lines are
/// replaced, unless the lines that differ after the common start and end
/// need more than `max_edits` edits: then all of them are given as removed
/// and then inserted, which is still correct and keeps time and memory
/// bounded on large outputs.
std::vector<LineEdit> diff_lines(std::span<const std::string_view> before,
                                 std::span<const std::string_view> after,
                                 std::size_t max_edits = kMaxSearchedEdits);

}  // namespace golden_live
