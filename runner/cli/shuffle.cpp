/*
 * Turns a seed and a list of case names into a reproducible start order. The names are serialised
 * and hashed once, and each step of a Fisher-Yates shuffle then hashes the previous state together
 * with that value to draw the next position. Integers are packed byte by byte as little-endian, so
 * the order does not depend on the machine's byte order.
 */
#include "runner/cli/shuffle.hpp"

#include <bit>
#include <numeric>
#include <string>
#include <utility>

namespace runner {
namespace {

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  void compress(std::uint64_t block) {
    v3 ^= block;
    round();
    v0 ^= block;
  }
};

std::uint64_t load_le(const unsigned char* bytes, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value |= std::uint64_t{bytes[i]} << (8 * i);
  return value;
}

void append_le(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::uint64_t siphash13(std::string_view bytes, std::uint64_t key0, std::uint64_t key1) {
  SipState s{key0 ^ 0x736f6d6570736575ULL, key1 ^ 0x646f72616e646f6dULL,
             key0 ^ 0x6c7967656e657261ULL, key1 ^ 0x7465646279746573ULL};
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t whole = bytes.size() / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8) s.compress(load_le(data + i, 8));
  // The tail is at most 7 bytes, so the top byte is free for the length modulo 256. For 9 bytes,
  // `whole` is 8 and this block holds the ninth byte plus 9 in the top byte.
  const std::uint64_t last =
      load_le(data + whole, bytes.size() - whole) | (std::uint64_t{bytes.size() & 0xFF} << 56);
  s.compress(last);
  s.v2 ^= 0xFF;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::uint64_t names_hash(std::span<const std::string_view> names) {
  std::string bytes;
  append_le(bytes, names.size());
  for (std::string_view name : names) {
    append_le(bytes, 0);  // kind tag: every name is a plain fixed name
    bytes += name;
    bytes += '\xFF';
  }
  return siphash13(bytes);
}

std::vector<std::size_t> shuffled_order(std::span<const std::string_view> names,
                                        std::uint64_t seed) {
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const std::uint64_t mix = names_hash(names);
  std::uint64_t state = seed;
  const std::size_t n = order.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::string step;
    append_le(step, state);
    append_le(step, mix);
    state = siphash13(step);
    // `n - i` is at least 1, so the remainder is defined and `j` stays in `i..n-1`. With `n` 3 and
    // `i` 1, `j` is 1 or 2, and position 0 stays settled.
    const std::size_t j = i + static_cast<std::size_t>(state % (n - i));
    std::swap(order[i], order[j]);
  }
  return order;
}

}  // namespace runner
