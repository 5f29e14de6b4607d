/*
 * Checks expand_capability through tables of capability, parameters and expected result, which one
 * helper runs row by row. The groups cover colour capabilities as terminals define them, number
 * formatting and operators, and input that must be refused. A new case is normally one more row.
 */
#include "runner/report/terminfo_expand.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace runner {
namespace {

// An empty `expanded` means the capability must be refused, which differs from an expansion to an
// empty string. The capability is a view, so a row built from a std::string needs that string to
// outlive the table.
struct ExpansionCase {
  const char* what;
  std::string_view capability;
  std::vector<int> parameters;
  std::optional<std::string> expanded;
};

void expect_expansions(std::span<const ExpansionCase> cases) {
  for (const ExpansionCase& c : cases) {
    // EXPECT and not ASSERT, so one failing row does not hide the rows after it.
    EXPECT_EQ(expand_capability(c.capability, c.parameters), c.expanded)
        << c.what << ": " << c.capability;
  }
}

TEST(ExpandCapability, CarriesOutTheCodesOfRealColourCapabilities) {
  // setaf of xterm-256color and of a 16-colour terminal, and setf of an
  // old eight-colour one.
  constexpr std::string_view kXterm256 =
      "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  // Either branch leaves a sum on the stack, and the %d after the conditional prints it: 9 gives 9
  // + 82 = 91, and 3 gives 3 + 30 = 33.
  constexpr std::string_view kSixteen = "\x1b[%?%p1%{8}%>%t%p1%{82}%+%e%p1%{30}%+%;%dm";
  // With kXterm256, 12 fails the test against 8, passes the one against 16, and prints '9'
  // followed by 12 - 8 = 4, hence 94.
  const ExpansionCase cases[] = {
      {"plain text", "\x1b[0m", {}, "\x1b[0m"},
      {"one number", "\x1b[3%p1%dm", {6}, "\x1b[36m"},
      {"first branch", kXterm256, {1}, "\x1b[31m"},
      {"else-if branch", kXterm256, {12}, "\x1b[94m"},
      {"last branch", kXterm256, {200}, "\x1b[38;5;200m"},
      {"else branch of a sum", kSixteen, {3}, "\x1b[33m"},
      {"then branch of a sum", kSixteen, {9}, "\x1b[91m"},
      {"missing parameters are zero", "%p2%d", {5}, "0"},
      {"percent sign", "100%%", {}, "100%"},
  };
  expect_expansions(cases);
}

TEST(ExpandCapability, FormatsNumbersAndComputes) {
  // Several results are printed without separators: the digits 275101 are 6&3, 6|3, 6^3, !0, 2 A 0
  // and 2 O 0 in that order.
  const ExpansionCase cases[] = {
      {"width and flags after a colon",
       "[%p1%:-4d][%p1%:+d][%p1%3d][%p1%.3d]",
       {7},
       "[7   ][+7][  7][007]"},
      {"octal and hex", "%p1%o %p1%x %p1%X %p1%#x", {255}, "377 ff FF 0xff"},
      {"character", "%p1%c", {'A'}, "A"},
      {"%i adds one to the first two", "%i%p1%d;%p2%d;%p3%d", {1, 2, 3}, "2;3;3"},
      {"arithmetic", "%{7}%{2}%/%d %{7}%{2}%m%d %{7}%{2}%*%d %{-3}%d", {}, "3 1 14 -3"},
      {"bits and logic",
       "%{6}%{3}%&%d%{6}%{3}%|%d%{6}%{3}%^%d%{0}%!%d%{2}%{0}%A%d%{2}%{0}%O%d",
       {},
       "275101"},
      {"comparisons", "%{1}%{2}%<%d%{1}%{2}%>%d%{2}%{2}%=%d", {}, "101"},
      {"variables", "%p1%Pa%p2%PZ%gZ%d%ga%d", {4, 9}, "94"},
      {"quoted character", "%'x'%c%'%'%c", {}, "x%"},
      {"nested conditional skipped whole", "%?%{0}%t%?%{1}%tA%eB%;%eC%;", {}, "C"},
      {"unclosed conditional ends with the text", "%?%{0}%tA", {}, ""},
      {"sums wrap", "%{2147483647}%{1}%+%d", {}, "-2147483648"},
  };
  expect_expansions(cases);
}

// A description is data from anywhere: whatever it holds, expansion ends with
// a short result or nothing.
TEST(ExpandCapability, RefusesBrokenOrHostileCapabilities) {
  // One byte over the limit: 1024 characters still fit and the next one fails.
  const std::string too_long(kMaxExpansionSize + 1, 'x');
  std::string pushes;
  // The 65th push exceeds the stack bound of 64. Nothing is popped or printed, so no other rule
  // can cause the refusal.
  for (int i = 0; i < 70; ++i) pushes += "%{1}";
  const ExpansionCase cases[] = {
      {"a string where a number is passed", "\x1b[3%p1%sm", {1}, std::nullopt},
      {"a string length", "%p1%l%d", {1}, std::nullopt},
      {"popping an empty stack", "%d", {}, std::nullopt},
      {"operator without operands", "%{1}%+%d", {}, std::nullopt},
      {"division by zero", "%{1}%{0}%/%d", {}, std::nullopt},
      {"remainder by zero", "%{1}%{0}%m%d", {}, std::nullopt},
      {"smallest number by minus one", "%{-2147483647}%{1}%-%{-1}%/%d", {}, std::nullopt},
      {"unknown code", "%z", {}, std::nullopt},
      {"lone percent at the end", "abc%", {}, std::nullopt},
      {"parameter zero", "%p0%d", {}, std::nullopt},
      {"parameter past the end", "%p", {}, std::nullopt},
      {"bad variable name", "%{1}%P1", {}, std::nullopt},
      {"unterminated constant", "%{12", {}, std::nullopt},
      {"constant too large", "%{99999999999}%d", {}, std::nullopt},
      {"unterminated character", "%'a", {}, std::nullopt},
      {"huge width", "%p1%1000d", {1}, std::nullopt},
      {"flags without conversion", "%p1%:-5", {1}, std::nullopt},
      {"stack deeper than any real capability", pushes, {}, std::nullopt},
      {"output larger than any real sequence", too_long, {}, std::nullopt},
  };
  expect_expansions(cases);
}

}  // namespace
}  // namespace runner
