/*
 * Checks, repairs and writes UTF-8. scan_sequence judges the bytes at one position, and both the
 * validity check and the lossy decoder step through their input by what it reports, so they agree
 * on what is well-formed. The XML form works on the lossy decoder's output, so it can find
 * forbidden characters by their bytes alone. append_utf8 stands apart and checks nothing.
 */
#include "text/utf8.hpp"

namespace text {
namespace {

// How far a sequence starting at one byte gets: `valid` bytes when it is
// well-formed, else `prefix` bytes, the maximal ill-formed subpart (at least
// one) that a replacement character stands for.
struct SequenceScan {
  std::size_t valid = 0;
  std::size_t prefix = 1;
};

SequenceScan scan_sequence(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) return {1, 1};
  // The second byte's range depends on the lead byte: it is what rules out
  // overlong forms (E0, F0), surrogates (ED) and values past U+10FFFF (F4).
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  std::size_t length = 0;
  // C0 and C1 are left out because they could only encode values below 0x80, which take one byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return {0, 1};
  }
  SequenceScan scan{0, 1};
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= bytes.size()) return scan;
    const auto byte = static_cast<unsigned char>(bytes[at + i]);
    const unsigned char low = i == 1 ? second_low : 0x80;
    const unsigned char high = i == 1 ? second_high : 0xBF;
    // The byte that does not fit stays out of the prefix, so the caller scans it afresh: E2 82 7A
    // returns prefix 2, and the z survives.
    if (byte < low || byte > high) return scan;
    scan.prefix = i + 1;
  }
  return {length, length};
}

}  // namespace

std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at) {
  return scan_sequence(bytes, at).valid;
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = utf8_sequence_length(bytes, at);
    // A length of 0 must end the loop here, since adding it to `at` would never move on.
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const SequenceScan scan = scan_sequence(bytes, at);
    if (scan.valid == 0) {
      text += kReplacementCharacter;
      // The prefix is at least 1, so the loop advances even on a byte that begins nothing.
      at += scan.prefix;
    } else {
      text.append(bytes.substr(at, scan.valid));
      at += scan.valid;
    }
  }
  return text;
}

std::string xml_lossy(std::string_view bytes) {
  const std::string decoded = utf8_lossy(bytes);
  std::string out;
  out.reserve(decoded.size());
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const auto byte = static_cast<unsigned char>(decoded[i]);
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
      out += kReplacementCharacter;
    } else if (decoded.compare(i, 2, "\xEF\xBF") == 0 && i + 2 < decoded.size() &&
               (decoded[i + 2] == '\xBE' || decoded[i + 2] == '\xBF')) {
      out += kReplacementCharacter;  // U+FFFE or U+FFFF
      // Skips two of the three bytes; the loop's own step passes the third.
      i += 2;
    } else {
      out += decoded[i];
    }
  }
  return out;
}

void append_utf8(std::string& bytes, char32_t code_point) {
  if (code_point < 0x80) {
    bytes += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    // For example, 0xE9 becomes C3 A9: 0xE9 >> 6 is 3, added to C0, and the low six bits, 0x29,
    // are added to 80.
    bytes += static_cast<char>(0xC0 | (code_point >> 6));
    bytes += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    bytes += static_cast<char>(0xE0 | (code_point >> 12));
    bytes += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    // Up to U+10FFFF the shift leaves at most 4, so the lead byte stays within F0 to F4.
    bytes += static_cast<char>(0xF0 | (code_point >> 18));
    bytes += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

}  // namespace text
