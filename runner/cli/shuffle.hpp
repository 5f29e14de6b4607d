#pragma once
/// The seeded order of a shuffled run, and the SipHash-1-3 it is built on.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace runner {

/// SipHash-1-3 of `bytes` (one compression round, three finalisation rounds).
std::uint64_t siphash13(std::string_view bytes, std::uint64_t key0 = 0, std::uint64_t key1 = 0);

/// The hash of a list of case names that a shuffle mixes into every step: the
/// count, then per name a kind tag of 0, its bytes and 0xFF, integers as
/// 64-bit little-endian.
std::uint64_t names_hash(std::span<const std::string_view> names);

/// The order in which a shuffled run starts cases named `names` with `seed`:
/// element k is the index into `names` of the case started k-th. The same
/// seed and names always give the same order.
std::vector<std::size_t> shuffled_order(std::span<const std::string_view> names,
                                        std::uint64_t seed);

}  // namespace runner
