/*
 * Checks the layout of the help text: single rows from `help_row` against exact strings, hidden
 * options over a small table and the runner's own, and the line length of the complete help. The
 * row cases bring their own `OptionSpec` values, so they do not depend on the runner's option
 * table.
 */
#include "runner/cli/help.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/cli/arguments.hpp"
#include "runner/cli/options.hpp"

namespace runner {
namespace {

struct RowCase {
  OptionSpec option;
  std::string expected;
};

// The width of the name column; continuation lines start after it.
const std::string kIndent(24, ' ');
// Six characters over the wrapping width of 54, so no neighbouring word can share its line.
const std::string kLongWord(60, 'w');
const std::string kLongWordDescription = "x " + kLongWord + " y";

TEST(HelpRow, LaysOutNamesAndWrapsDescriptions) {
  // Ten four-letter words with their spaces take 49 characters. Adding " kk" makes 52, so " ll"
  // would reach 55 and moves down, while " kkkk" ends exactly at 54 and stays.
  const std::vector<RowCase> rows{
      // Names shorter than the description column are padded to it.
      {{'q', "quiet", "", "Short"}, "    -q, --quiet         Short"},
      {{'Z', "", "value", "Short"}, "    -Z value            Short"},
      {{'x', "", "", "Short"}, "    -x                  Short"},
      {{0, "list", "", "Short"}, "        --list          Short"},
      // Names reaching the column get their own line.
      {{0, "sixteen-letters", "", "Short"}, "        --sixteen-letters \n" + kIndent + "Short"},
      {{0, "twelve-chars", "N", "Short"}, "        --twelve-chars N\n" + kIndent + "Short"},
      // Every description line is wrapped on its own at 54 characters.
      {{0, "a", "", "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kk ll"},
       "        --a             aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kk\n" + kIndent +
           "ll"},
      {{0, "a", "", "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk"},
       "        --a             aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk"},
      {{0, "a", "", "first line\nsecond   line  \n\n  third"},
       "        --a             first line\n" + kIndent + "second line\n" + kIndent + "third"},
      {{0, "a", "", "\n  \n  padded \n\n"}, "        --a             padded"},
      // A word longer than the width stands alone.
      {{0, "a", "", kLongWordDescription},
       "        --a             x\n" + kIndent + kLongWord + "\n" + kIndent + "y"},
  };
  for (const RowCase& row : rows) {
    EXPECT_EQ(help_row(row.option), row.expected) << "option " << row.option.name();
  }
}

TEST(HelpText, LeavesHiddenOptionsOut) {
  const std::vector<OptionSpec> table{
      {0, "shown", "", "Shown"},
      {0, "secret", "", "Secret", false, true},
  };
  const std::string text = help_text("p", table);
  EXPECT_NE(text.find("--shown"), std::string::npos);
  EXPECT_EQ(text.find("secret"), std::string::npos);
  // The runner's own table hides this spelling. The visible `--no-capture` has a dash inside, so
  // it cannot match the search.
  EXPECT_EQ(help_text("...").find("--nocapture"), std::string::npos);
}

// The whole help is approved with the fixture's other reports
// (approval/approved/help.txt).
TEST(HelpText, KeepsEveryLineWithinEightyColumns) {
  const std::string text = help_text("prog");
  std::size_t start = 0;
  while (start < text.size()) {
    // The help ends with a line end, so a search from inside the text finds one, and `start`
    // finally lands on the text's size.
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    EXPECT_LE(line.size(), 80u) << line;
    start = end + 1;
  }
}

}  // namespace
}  // namespace runner
