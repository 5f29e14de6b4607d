#include "runner/utf8_text.hpp"

#include <cstddef>

namespace runner {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the well-formed sequence starting at `at`, or 0 when it is
// ill-formed; `*skip` then receives the length of the maximal ill-formed
// subpart, which one replacement character stands for.
std::size_t sequence_length(std::string_view bytes, std::size_t at, std::size_t* skip) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  *skip = 1;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;   // the second byte's allowed range, which
  unsigned char high = 0xBF;  // excludes overlong forms and surrogates
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= bytes.size()) return 0;
    const auto byte = static_cast<unsigned char>(bytes[at + i]);
    const bool fits = i == 1 ? (byte >= low && byte <= high) : is_continuation(byte);
    if (!fits) return 0;
    *skip = i + 1;
  }
  return length;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t skip = 1;
    const std::size_t length = sequence_length(bytes, at, &skip);
    if (length == 0) {
      text += kReplacement;
      at += skip;
    } else {
      text.append(bytes.substr(at, length));
      at += length;
    }
  }
  return text;
}

}  // namespace runner
