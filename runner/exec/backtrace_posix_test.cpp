/*
 * Checks the text of a real stack from end to end: a helper takes its own stack at a known line,
 * and the test looks for the helper's name, its caller's name and that line.
 */
#include <gtest/gtest.h>

#include <string>

#include "runner/exec/backtrace.hpp"
#include "runner/exec/frame_names.hpp"
#include "test_support/ci.hpp"

namespace runner {
namespace {

struct Traced {
  std::string text;
  int line;
};

// Kept out of line so that it has a frame of its own to be found by name.
[[gnu::noinline]] Traced stack_of_a_named_function() {
  // `__LINE__ + 1` is the line of the `backtrace_text` call, so these two statements must stay
  // adjacent.
  Traced traced{"", __LINE__ + 1};
  traced.text = backtrace_text();
  return traced;
}

TEST(Backtrace, NamesEachFrameByFunctionFileAndLine) {
  if (!frame_names_have_lines()) {
    SKIP_OR_FAIL_UNDER_CI("built without libdw (Debian: libdw-dev): frames have no file and line");
  }
  const Traced traced = stack_of_a_named_function();
  EXPECT_EQ(traced.text.rfind("stack backtrace:\n  0: ", 0), 0u) << traced.text;
  const std::size_t function = traced.text.find("stack_of_a_named_function");
  ASSERT_NE(function, std::string::npos) << traced.text;
  // The caller's frame is named too, below it.
  EXPECT_NE(traced.text.find("NamesEachFrameByFunctionFileAndLine", function), std::string::npos)
      << traced.text;
  const std::string place = "backtrace_posix_test.cpp:" + std::to_string(traced.line) + "\n";
  EXPECT_NE(traced.text.find(place, function), std::string::npos) << traced.text;
  EXPECT_EQ(traced.text.find("[0x"), std::string::npos) << "a raw address is left: " << traced.text;
}

}  // namespace
}  // namespace runner
