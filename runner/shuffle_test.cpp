/*
 * Compares the hash and the shuffle with python3 run as a child process, so the expected values
 * come from a separate implementation rather than from recorded numbers. Inputs travel as
 * command-line arguments and results come back on standard output; when the command fails, those
 * two tests are skipped. The last test needs no python and checks the order's general properties.
 */
#include "runner/shuffle.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

namespace runner {
namespace {

// Runs a shell command and answers its standard output; empty when it failed.
std::optional<std::string> command_output(const std::string& command) {
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char chunk[4096];
  std::size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
  // A nonzero status counts as failure even if output was read; a shell that finds no python3
  // exits with 127, and the callers then skip.
  if (::pclose(pipe) != 0) return std::nullopt;
  return out;
}

std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    // Where `char` is signed, 0xFF would shift as -1 and index before the table; as unsigned it
    // gives 15 and 15, "ff".
    out += digits[static_cast<unsigned char>(c) >> 4];
    out += digits[static_cast<unsigned char>(c) & 0xF];
  }
  return out;
}

// python3 hashes bytes with SipHash-1-3; with PYTHONHASHSEED=0 its keys are
// 0 and 0 and hash() shows the result as a signed 64-bit number.
TEST(Shuffle, SipHashAgreesWithPython) {
  // Lengths 7, 8 and 9 sit around SipHash's eight-byte word, where the tail handling changes. No
  // input is empty, since CPython answers 0 for empty bytes without hashing them.
  std::vector<std::string> inputs = {"a", "abcdefg", "abcdefgh", "abcdefghi",
                                     std::string("\xff\x00\x01", 3)};  // with a NUL byte
  std::string sixty_four;
  for (int i = 0; i < 64; ++i) sixty_four += static_cast<char>(i * 7);
  inputs.push_back(sixty_four);
  inputs.push_back(std::string(1000, 'x'));
  std::string command =
      "PYTHONHASHSEED=0 python3 -c 'import sys\n"
      "for a in sys.argv[1:]: print(hash(bytes.fromhex(a)) & 0xFFFFFFFFFFFFFFFF)'";
  // Hex keeps the NUL byte and non-text bytes intact, as a C string argument ends at the first
  // NUL.
  for (const std::string& input : inputs) command += " " + hex(input);
  const auto out = command_output(command);
  if (!out) GTEST_SKIP() << "python3 is not available";
  std::istringstream lines(*out);
  for (const std::string& input : inputs) {
    std::uint64_t expected = 0;
    ASSERT_TRUE(lines >> expected);
    EXPECT_EQ(siphash13(input), expected) << "input of " << input.size() << " bytes";
  }
}

// The shuffle procedure written independently in python, its hash being
// python's own SipHash-1-3.
constexpr const char* kPythonShuffle =
    "import struct, sys\n"
    "def h(b): return hash(b) & 0xFFFFFFFFFFFFFFFF\n"
    "names = sys.argv[2:]\n"
    "data = struct.pack(\"<Q\", len(names))\n"
    "for n in names: data += struct.pack(\"<Q\", 0) + n.encode() + bytes([255])\n"
    "mix = h(data)\n"
    "for seed in sys.argv[1].split(\",\"):\n"
    "    state = int(seed); order = list(range(len(names)))\n"
    "    for i in range(len(order)):\n"
    "        state = h(struct.pack(\"<QQ\", state, mix))\n"
    "        j = i + state % (len(order) - i)\n"
    "        order[i], order[j] = order[j], order[i]\n"
    "    print(\" \".join(map(str, order)))\n";

TEST(Shuffle, OrderAgreesWithAnIndependentComputation) {
  const std::vector<std::string_view> names = {
      "fork_invalid_src_id_rejected",  "fork_no_context_exits_1", "golden_clear_psyche_none",
      "golden_context_save",           "golden_list_empty",       "golden_list_psyches_empty",
      "golden_psyche_download_exists", "golden_unknown_cmd",      "pick_spec_zero"};
  const std::vector<std::uint64_t> seeds = {0, 1, 42, 18446744073709551615ULL};
  // The script stands in single quotes for the shell, so it must contain none; the names below go
  // unquoted and have to stay plain words.
  std::string command = "PYTHONHASHSEED=0 python3 -c '" + std::string(kPythonShuffle) + "' ";
  for (std::uint64_t seed : seeds)
    command += (seed == seeds.front() ? "" : ",") + std::to_string(seed);
  for (std::string_view name : names) command += " " + std::string(name);
  const auto out = command_output(command);
  if (!out) GTEST_SKIP() << "python3 is not available";
  std::string ours;
  for (std::uint64_t seed : seeds) {
    std::string line;
    for (std::size_t index : shuffled_order(names, seed)) {
      line += (line.empty() ? "" : " ") + std::to_string(index);
    }
    // Same layout as the script prints: indices parted by spaces, one line per seed, in the order
    // of the seeds.
    ours += line + "\n";
  }
  EXPECT_EQ(ours, *out);
}

TEST(Shuffle, OrderIsAPermutationThatDependsOnSeedAndNames) {
  const std::vector<std::string_view> names = {"a", "b", "c", "d", "e", "f", "g", "h"};
  const auto order = shuffled_order(names, 7);
  std::vector<std::size_t> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(shuffled_order(names, 7), order);
  EXPECT_NE(shuffled_order(names, 8), order);
  // Only the last name differs, "i" for "h", so the order has to depend on the names' text and not
  // just on their number.
  const std::vector<std::string_view> renamed = {"a", "b", "c", "d", "e", "f", "g", "i"};
  EXPECT_NE(shuffled_order(renamed, 7), order);
  EXPECT_TRUE(shuffled_order(std::vector<std::string_view>{}, 7).empty());
}

}  // namespace
}  // namespace runner
