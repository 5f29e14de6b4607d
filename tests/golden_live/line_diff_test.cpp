// The line diff: split points, shortest scripts, and the bounded fallback.

#include "tests/golden_live/line_diff.hpp"

#include <gtest/gtest.h>

#include <string>

namespace golden_live {
namespace {

TEST(SplitLines, KeepsEachLineFeedAndALastLineWithoutOne) {
  struct Row {
    std::string_view text;
    std::vector<std::string_view> lines;
  };
  const Row rows[] = {
      {"", {}},
      {"\n", {"\n"}},
      {"a", {"a"}},
      {"a\nb", {"a\n", "b"}},
      {"a\r\nb\n\n", {"a\r\n", "b\n", "\n"}},
  };
  for (const Row& row : rows) EXPECT_EQ(split_lines(row.text), row.lines) << row.text;
}

// The script as one line per edit: ' ', '-' or '+', then the line with its
// line feed shown as '$'.
std::string script_text(const std::vector<LineEdit>& edits,
                        const std::vector<std::string_view>& before,
                        const std::vector<std::string_view>& after) {
  std::string text;
  for (const LineEdit& edit : edits) {
    const bool from_before = edit.kind != LineEdit::Kind::insert;
    std::string line(from_before ? before.at(edit.before) : after.at(edit.after));
    if (line.ends_with('\n')) line.back() = '$';
    text += (edit.kind == LineEdit::Kind::keep ? ' ' : from_before ? '-' : '+') + line + "|";
  }
  return text;
}

// Both lists read back from the script, in order and whole, with each kept
// line equal on both sides: what makes any script correct.
void expect_script_rebuilds_both(const std::vector<LineEdit>& edits,
                                 const std::vector<std::string_view>& before,
                                 const std::vector<std::string_view>& after) {
  std::size_t next_before = 0;
  std::size_t next_after = 0;
  for (const LineEdit& edit : edits) {
    if (edit.kind != LineEdit::Kind::insert) {
      EXPECT_EQ(edit.before, next_before++);
    }
    if (edit.kind != LineEdit::Kind::remove) {
      EXPECT_EQ(edit.after, next_after++);
    }
    if (edit.kind == LineEdit::Kind::keep) {
      EXPECT_EQ(before[edit.before], after[edit.after]);
    }
  }
  EXPECT_EQ(next_before, before.size());
  EXPECT_EQ(next_after, after.size());
}

struct DiffRow {
  std::string_view name;
  std::string_view before;
  std::string_view after;
  std::string_view script;
  std::size_t max_edits = kMaxSearchedEdits;
};

const DiffRow kDiffRows[] = {
    {"equal", "a\nb\n", "a\nb\n", " a$| b$|"},
    {"both empty", "", "", ""},
    {"all inserted", "", "a\nb\n", "+a$|+b$|"},
    {"all removed", "a\nb\n", "", "-a$|-b$|"},
    {"one line changed", "a\nb\nc\n", "a\nx\nc\n", " a$|-b$|+x$| c$|"},
    {"line inserted", "a\nc\n", "a\nb\nc\n", " a$|+b$| c$|"},
    {"first line removed", "a\nb\nc\n", "b\nc\n", "-a$| b$| c$|"},
    {"block replaced: removals first", "a\nb\n", "c\nd\n", "-a$|-b$|+c$|+d$|"},
    {"final line feed missing", "a\nb\n", "a\nb", " a$|-b$|+b|"},
    {"carriage return added", "a\nb\n", "a\r\nb\n", "-a$|+a\r$| b$|"},
    {"repeated lines matched in order", "x\nx\ny\n", "x\ny\nx\ny\n", " x$|+y$| x$| y$|"},
    // The example of Myers' paper: five edits, the fewest possible.
    {"Myers' example", "A\nB\nC\nA\nB\nB\nA\n", "C\nB\nA\nB\nA\nC\n",
     "-A$|-B$| C$|+B$| A$| B$|-B$| A$|+C$|"},
    // Two separate changes need four edits; with room for one, the middle
    // between the common start and end is replaced whole.
    {"over the edit bound", "a\nb\nc\nd\ne\n", "a\nX\nc\nY\ne\n",
     " a$|-b$|-c$|-d$|+X$|+c$|+Y$| e$|", 1},
    {"at the edit bound", "a\nb\nc\nd\ne\n", "a\nX\nc\nY\ne\n", " a$|-b$|+X$| c$|-d$|+Y$| e$|", 4},
};

TEST(DiffLines, FindsTheShortestScriptWithinTheBound) {
  for (const DiffRow& row : kDiffRows) {
    SCOPED_TRACE(row.name);
    const auto before = split_lines(row.before);
    const auto after = split_lines(row.after);
    const auto edits = diff_lines(before, after, row.max_edits);
    EXPECT_EQ(script_text(edits, before, after), row.script);
    expect_script_rebuilds_both(edits, before, after);
  }
}

// Large, wholly different outputs end in the fallback instead of a search of
// n * m steps; the script still rebuilds both.
TEST(DiffLines, LargeUnrelatedOutputsFallBackToOneReplacedBlock) {
  std::vector<std::string> before_lines;
  std::vector<std::string> after_lines;
  for (int i = 0; i < 20000; ++i) {
    before_lines.push_back("old " + std::to_string(i) + "\n");
    after_lines.push_back("new " + std::to_string(i) + "\n");
  }
  const std::vector<std::string_view> before(before_lines.begin(), before_lines.end());
  const std::vector<std::string_view> after(after_lines.begin(), after_lines.end());
  const auto edits = diff_lines(before, after);
  ASSERT_EQ(edits.size(), 40000u);
  EXPECT_EQ(edits.front().kind, LineEdit::Kind::remove);
  EXPECT_EQ(edits.back().kind, LineEdit::Kind::insert);
  expect_script_rebuilds_both(edits, before, after);
}

}  // namespace
}  // namespace golden_live
