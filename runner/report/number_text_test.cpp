/*
 * Checks the plain number forms in two ways: tables compare exact text, and a round trip through
 * strtod shows that no precision is lost. The duration table covers the split into whole seconds
 * and nanoseconds on top of the same decimal form.
 */
#include "runner/report/number_text.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace runner {
namespace {

using namespace std::string_view_literals;

TEST(PlainDecimalTest, WritesShortestPlainForm) {
  struct Case {
    double value;
    std::string_view text;
  };
  // The sum 0.1 + 0.2 is not the double nearest to 0.3, so its shortest exact form needs 17
  // digits. The values 1e-7 and 1e21 check that small and large magnitudes are written out with
  // all their zeros.
  const Case cases[] = {
      {0.0, "0"},
      {2.0, "2"},
      {0.5, "0.5"},
      {0.000123, "0.000123"},
      {1e-7, "0.0000001"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e21, "1000000000000000000000"},
      {123456.789, "123456.789"},
  };
  for (const Case& c : cases) EXPECT_EQ(plain_decimal(c.value), c.text);
}

TEST(PlainDecimalTest, ReadsBackToTheSameValueWithoutExponent) {
  // Includes the largest finite double and the smallest positive one, the two ends that make the
  // text longest.
  const double values[] = {1.0 / 3.0,
                           2.0 / 3.0e-9,
                           6.02214076e23,
                           1.7976931348623157e308,
                           std::numeric_limits<double>::denorm_min(),
                           9.999999999999999e-5};
  for (const double value : values) {
    const std::string text = plain_decimal(value);
    EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    // Compares for exact equality on purpose: a tolerance would let a lost last digit pass.
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
  }
}

TEST(PlainSecondsTest, AddsNanosecondsToWholeSeconds) {
  using std::chrono::nanoseconds;
  struct Case {
    nanoseconds duration;
    std::string_view text;
  };
  const Case cases[] = {
      {nanoseconds{0}, "0"},
      {nanoseconds{2'000'000'000}, "2"},
      {nanoseconds{1'500'000'000}, "1.5"},
      {nanoseconds{123'000}, "0.000123"},
      {nanoseconds{1'000'000'001}, "1.000000001"},
      {nanoseconds{3'700'000'000'000}, "3700"},
  };
  for (const Case& c : cases) EXPECT_EQ(plain_seconds(c.duration), c.text);
}

}  // namespace
}  // namespace runner
