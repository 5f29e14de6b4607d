/*
 * Compares the hash and the shuffle with results computed outside this code, then checks
 * properties that need no reference. The hash is asked from python3 and the order from a helper;
 * both tests are skipped when python3 is missing, so only the last one runs everywhere.
 */
#include "runner/cli/shuffle.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/independent_shuffle.hpp"
#include "test_support/subprocess.hpp"

namespace runner {
namespace {

std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    // The cast matters where `char` is signed: a byte such as 0xff would otherwise give a negative
    // index into `digits`.
    out += digits[static_cast<unsigned char>(c) >> 4];
    out += digits[static_cast<unsigned char>(c) & 0xF];
  }
  return out;
}

// python3 hashes bytes with SipHash-1-3; with PYTHONHASHSEED=0 its keys are
// 0 and 0 and hash() shows the result as a signed 64-bit number.
TEST(Shuffle, SipHashAgreesWithPython) {
  // Lengths 7, 8 and 9 lie around the 8-byte block of the hash: a tail only, a full block with an
  // empty tail, and a block plus one byte. The explicit length 3 keeps the NUL byte in the string.
  std::vector<std::string> inputs = {"a", "abcdefg", "abcdefgh", "abcdefghi",
                                     std::string("\xff\x00\x01", 3)};  // with a NUL byte
  std::string sixty_four;
  for (int i = 0; i < 64; ++i) sixty_four += static_cast<char>(i * 7);
  inputs.push_back(sixty_four);
  inputs.push_back(std::string(1000, 'x'));
  // Inputs travel as hex because a command-line argument cannot hold a NUL byte. The mask turns
  // python's signed result into the unsigned value that `siphash13` returns.
  std::string command =
      "PYTHONHASHSEED=0 python3 -c 'import sys\n"
      "for a in sys.argv[1:]: print(hash(bytes.fromhex(a)) & 0xFFFFFFFFFFFFFFFF)'";
  for (const std::string& input : inputs) command += " " + hex(input);
  if (!test_support::has_posix_shell()) {
    GTEST_SKIP() << "POSIX only: python3 is asked through /bin/sh";
  }
  const test_support::ChildResult python = test_support::run_shell(command);
  if (!python.exited_with(0)) GTEST_SKIP() << "python3 is not available";
  std::istringstream lines(python.output);
  for (const std::string& input : inputs) {
    std::uint64_t expected = 0;
    ASSERT_TRUE(lines >> expected);
    EXPECT_EQ(siphash13(input), expected) << "input of " << input.size() << " bytes";
  }
}

TEST(Shuffle, OrderAgreesWithAnIndependentComputation) {
  const std::vector<std::string> names = {
      "fork_invalid_src_id_rejected",  "fork_no_context_exits_1", "golden_clear_psyche_none",
      "golden_context_save",           "golden_list_empty",       "golden_list_psyches_empty",
      "golden_psyche_download_exists", "golden_unknown_cmd",      "pick_spec_zero"};
  const std::vector<std::uint64_t> seeds = {0, 1, 42, 18446744073709551615ULL};
  const auto orders = test_support::independent_shuffle(names, seeds);
  if (!orders) GTEST_SKIP() << "python3 is not available";
  // The views point into `names`, which must stay alive and unchanged while they are used.
  const std::vector<std::string_view> views(names.begin(), names.end());
  ASSERT_EQ(orders->size(), seeds.size());
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    EXPECT_EQ(shuffled_order(views, seeds[i]), (*orders)[i]) << "seed " << seeds[i];
  }
}

TEST(Shuffle, OrderIsAPermutationThatDependsOnSeedAndNames) {
  const std::vector<std::string_view> names = {"a", "b", "c", "d", "e", "f", "g", "h"};
  const auto order = shuffled_order(names, 7);
  std::vector<std::size_t> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(shuffled_order(names, 7), order);
  EXPECT_NE(shuffled_order(names, 8), order);
  // Only the last name differs, so a changed order shows that the names themselves, not just their
  // count, feed the shuffle.
  const std::vector<std::string_view> renamed = {"a", "b", "c", "d", "e", "f", "g", "i"};
  EXPECT_NE(shuffled_order(renamed, 7), order);
  EXPECT_TRUE(shuffled_order(std::vector<std::string_view>{}, 7).empty());
}

}  // namespace
}  // namespace runner
