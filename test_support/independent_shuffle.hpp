#pragma once
/// The runner's seeded order computed apart from it: the shuffle procedure
/// written again in python3, whose hash() of bytes is SipHash-1-3 keyed with
/// 0 and 0 when PYTHONHASHSEED=0. Tests compare the runner's order with it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

/// For each of `seeds`, the order in which the runner must start `names`, as
/// indices into `names`. Nothing when python3 cannot be run (nor on
/// Windows, where the POSIX shell that starts it is missing).
std::optional<std::vector<std::vector<std::size_t>>> independent_shuffle(
    const std::vector<std::string>& names, const std::vector<std::uint64_t>& seeds);

}  // namespace test_support
