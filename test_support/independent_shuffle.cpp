/*
 * Gets seeded orders from a python3 child process. One shell command carries the seeds and the
 * quoted names, the script prints a line of indices for each seed, and the function parses those
 * lines back in the same order. In the script, each step hashes the state before using it and
 * swaps position i with one from i to the end: with three names, the first step picks from 0 to 2
 * and the second from 1 to 2.
 */
#include "test_support/independent_shuffle.hpp"

#include <sstream>

#include "test_support/subprocess.hpp"

namespace test_support {
namespace {

// Prints one line of indices per seed; the seeds come comma-separated.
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

}  // namespace

std::optional<std::vector<std::vector<std::size_t>>> independent_shuffle(
    const std::vector<std::string>& names, const std::vector<std::uint64_t>& seeds) {
  if (!has_posix_shell()) return std::nullopt;
  std::string command = "PYTHONHASHSEED=0 python3 -c " + shell_word(kPythonShuffle) + " ";
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    command += (i == 0 ? "" : ",") + std::to_string(seeds[i]);
  }
  for (const std::string& name : names) command += " " + shell_word(name);
  const ChildResult run = run_shell(command);
  // A missing python3 also ends here, since the shell then exits with 127.
  if (!run.exited_with(0)) return std::nullopt;
  std::vector<std::vector<std::size_t>> orders;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream indices(line);
    // The order is added before any index is read, so the blank line printed for an empty name
    // list still counts as an order.
    std::vector<std::size_t>& order = orders.emplace_back();
    for (std::size_t index = 0; indices >> index;) order.push_back(index);
  }
  return orders;
}

}  // namespace test_support
