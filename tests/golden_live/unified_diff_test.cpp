// The unified diff people read when a golden standard output differs: what
// each line shows, how changes are grouped into hunks, and where it is cut.

#include "tests/golden_live/unified_diff.hpp"

#include <gtest/gtest.h>

namespace golden_live {
namespace {

TEST(VisibleLine, ShowsWhatAPrintedLineWouldHide) {
  struct Row {
    std::string_view line;
    std::string_view shown;
  };
  const Row rows[] = {
      {"0 online live agents", "0 online live agents"},
      {"", ""},
      {"caf\xC3\xA9 \xF0\x9F\x90\xA6 ok", "caf\xC3\xA9 \xF0\x9F\x90\xA6 ok"},
      {"a\\b", "a\\\\b"},
      {"\\x20 written out", "\\\\x20 written out"},
      {"tab\there", "tab\\there"},
      {"line\r", "line\\r"},
      {"\x1b[1mbold\x7f", "\\x1b[1mbold\\x7f"},
      {std::string_view("nul\0byte", 8), "nul\\x00byte"},
      {"caf\xE9", "caf\\xe9"},      // Latin-1, not UTF-8
      {"\x80stray", "\\x80stray"},  // lone continuation byte
      {"\xC0\xAF overlong", "\\xc0\\xaf overlong"},
      {"\xED\xA0\x80 surrogate", "\\xed\\xa0\\x80 surrogate"},
      {"cut \xE2\x82", "cut \\xe2\\x82"},  // sequence cut short
      {"two  inner spaces", "two  inner spaces"},
      {"trailing  ", "trailing\\x20\\x20"},
      {"   ", "\\x20\\x20\\x20"},
      {"space before cr \r", "space before cr \\r"},
      {"tab at end\t", "tab at end\\t"},
  };
  for (const Row& row : rows) EXPECT_EQ(visible_line(row.line), row.shown) << row.line;
}

constexpr std::string_view kTenLines = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n";

struct DiffRow {
  std::string_view name;
  std::string_view before;
  std::string_view after;
  std::string_view diff;  // after the two name lines; none at all when empty
  DiffLayout layout = {};
};

const DiffRow kDiffRows[] = {
    {"equal texts", "a\nb\n", "a\nb\n", ""},
    {"one changed line", "0 online live agents\n", "0 online live agent\n",
     "@@ -1 +1 @@\n-0 online live agents\n+0 online live agent\n"},
    {"final line feed missing", "a\n", "a", "@@ -1 +1 @@\n-a\n+a\n\\ No newline at end of file\n"},
    {"final line feed added", "a\nb", "a\nb\n",
     "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
    {"carriage return before the line feed", "a\nb\n", "a\r\nb\r\n",
     "@@ -1,2 +1,2 @@\n-a\n-b\n+a\\r\n+b\\r\n"},
    {"trailing spaces", "a\n", "a  \n", "@@ -1 +1 @@\n-a\n+a\\x20\\x20\n"},
    {"invalid UTF-8", "caf\xC3\xA9\n", "caf\xE9\n", "@@ -1 +1 @@\n-caf\xC3\xA9\n+caf\\xe9\n"},
    {"from nothing", "", "a\nb\n", "@@ -0,0 +1,2 @@\n+a\n+b\n"},
    {"to nothing", "a\n", "", "@@ -1 +0,0 @@\n-a\n"},
    {"three lines of context", kTenLines, "1\n2\n3\n4\nfive\n6\n7\n8\n9\n10\n",
     "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
    {"changes far apart", kTenLines, "one\n2\n3\n4\n5\n6\n7\n8\n9\nten\n",
     "@@ -1,4 +1,4 @@\n-1\n+one\n 2\n 3\n 4\n@@ -7,4 +7,4 @@\n 7\n 8\n 9\n-10\n+ten\n"},
    {"changes within twice the context", kTenLines, "1\n2\nthree\n4\n5\n6\n7\n8\nnine\n10\n",
     "@@ -1,10 +1,10 @@\n 1\n 2\n-3\n+three\n 4\n 5\n 6\n 7\n 8\n-9\n+nine\n 10\n"},
    {"inserted line numbered on both sides", kTenLines, "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n",
     "@@ -8,3 +8,4 @@\n 8\n 9\n 10\n+11\n"},
    {"no context asked",
     kTenLines,
     "1\n2\n3\n4\nfive\n6\n7\n8\n9\n10\n",
     "@@ -5 +5 @@\n-5\n+five\n",
     {.context = 0}},
    {"cut after the stated lines",
     "",
     "a\nb\nc\nd\ne\n",
     "@@ -0,0 +1,5 @@\n+a\n+b\n... 3 more lines not shown (the difference is cut at 3 lines)\n",
     {.max_lines = 3}},
    {"exactly at the cut", "", "a\nb\n", "@@ -0,0 +1,2 @@\n+a\n+b\n", {.max_lines = 3}},
    {"the missing final line feed's note counted past the cut",
     "",
     "a\nb\nc",
     "@@ -0,0 +1,3 @@\n+a\n... 3 more lines not shown (the difference is cut at 2 lines)\n",
     {.max_lines = 2}},
    {"a line past the width",
     "",
     "0123456789abc\n",
     "@@ -0,0 +1 @@\n+0123456789\n"
     "\\ 3 more bytes of this line not shown (lines are cut at 10 bytes)\n",
     {.max_line_bytes = 10}},
    {"a line exactly at the width",
     "",
     "0123456789\n",
     "@@ -0,0 +1 @@\n+0123456789\n",
     {.max_line_bytes = 10}},
    {"a character across the width is left whole",
     "",
     "12345678\xE2\x82\xAC\n",  // the euro sign takes bytes 9 to 11
     "@@ -0,0 +1 @@\n+12345678\n"
     "\\ 3 more bytes of this line not shown (lines are cut at 10 bytes)\n",
     {.max_line_bytes = 10}},
    {"the width counts the line's own bytes, not their escapes",
     "",
     "\t\t\t\t\t\t\t\t\t\t\t\n",
     "@@ -0,0 +1 @@\n+\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\n"
     "\\ 1 more bytes of this line not shown (lines are cut at 10 bytes)\n",
     {.max_line_bytes = 10}},
    {"a long line without a line feed",
     "a\n",
     "0123456789abc",
     "@@ -1 +1 @@\n-a\n+0123456789\n"
     "\\ 3 more bytes of this line not shown (lines are cut at 10 bytes)\n"
     "\\ No newline at end of file\n",
     {.max_line_bytes = 10}},
    {"a cut line's note counted past the line cut",
     "",
     "0123456789abc\n0123456789abc\n",
     "@@ -0,0 +1,2 @@\n+0123456789\n"
     "\\ 3 more bytes of this line not shown (lines are cut at 10 bytes)\n"
     "... 2 more lines not shown (the difference is cut at 3 lines)\n",
     {.max_lines = 3, .max_line_bytes = 10}},
};

TEST(UnifiedDiff, ShowsEachChangeInItsHunk) {
  for (const DiffRow& row : kDiffRows) {
    SCOPED_TRACE(row.name);
    const std::string expected =
        row.diff.empty() ? "" : "--- golden\n+++ found\n" + std::string(row.diff);
    EXPECT_EQ(unified_diff(row.before, row.after, "golden", "found", row.layout), expected);
  }
}

// One endless line costs what a short one costs: the diff shows the first
// bytes and counts the rest.
TEST(UnifiedDiff, AHugeLineIsShownCut) {
  const std::string huge(8 << 20, 'x');
  const std::string diff = unified_diff("", huge, "golden", "found");
  EXPECT_EQ(diff, "--- golden\n+++ found\n@@ -0,0 +1 @@\n+" + std::string(500, 'x') +
                      "\n\\ 8388108 more bytes of this line not shown (lines are cut at 500 "
                      "bytes)\n\\ No newline at end of file\n");
}

// Two outputs that differ only where a terminal shows nothing never give a
// diff whose two sides read the same.
TEST(UnifiedDiff, NoDifferenceIsShownAsTwoEqualLines) {
  const std::string_view variants[] = {"a\n", "a", "a\r\n", "a \n", "a\t\n", "a\xFF\n", "a\x7f\n"};
  for (std::string_view before : variants) {
    for (std::string_view after : variants) {
      if (before == after) continue;
      const std::string diff = unified_diff(before, after, "golden", "found");
      std::string removed;
      std::string inserted;
      for (std::string_view rest = diff; !rest.empty();) {
        const std::string_view line = rest.substr(0, rest.find('\n') + 1);
        rest.remove_prefix(line.size());
        if (line.starts_with("-") && !line.starts_with("---")) removed += line.substr(1);
        if (line.starts_with("+") && !line.starts_with("+++")) inserted += line.substr(1);
        if (line.starts_with("\\")) (inserted.empty() ? removed : inserted) += line;
      }
      EXPECT_NE(removed, inserted) << diff;
    }
  }
}

}  // namespace
}  // namespace golden_live
