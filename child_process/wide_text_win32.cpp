#include "child_process/wide_text_win32.hpp"

#include "text/utf8.hpp"

namespace child_process {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

struct Lead {
  int length;          // of the whole sequence
  char32_t bits;       // what the lead byte holds of the code point
  unsigned char low;   // the second byte's range: narrower after some leads,
  unsigned char high;  // so that no overlong form and nothing above U+10FFFF
};

// A lead byte's sequence; length 0 for a byte that starts none. After 0xED
// the surrogates (0xA0 to 0xBF) are let through: `utf8_from_wide` writes an
// unpaired one that way.
Lead lead_of(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {2, byte & 0x1Fu, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0, 0xA0, 0xBF};
  if (byte >= 0xE1 && byte <= 0xEF) return {3, byte & 0x0Fu, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, byte & 0x07u, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 4, 0x80, 0x8F};
  return {0, 0, 0, 0};
}

void append_code_point(std::wstring& wide, char32_t code_point) {
  if (code_point < 0x10000) {
    wide += static_cast<wchar_t>(code_point);
    return;
  }
  code_point -= 0x10000;
  wide += static_cast<wchar_t>(0xD800 + (code_point >> 10));
  wide += static_cast<wchar_t>(0xDC00 + (code_point & 0x3FF));
}

bool is_high_surrogate(wchar_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(wchar_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::wstring wide_from_utf8(std::string_view bytes) {
  std::wstring wide;
  wide.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte < 0x80) {
      wide += static_cast<wchar_t>(byte);
      ++at;
      continue;
    }
    const Lead lead = lead_of(byte);
    char32_t code_point = lead.bits;
    int taken = 1;
    while (taken < lead.length && at + taken < bytes.size()) {
      const auto next = static_cast<unsigned char>(bytes[at + taken]);
      const bool fits = taken == 1 ? next >= lead.low && next <= lead.high : (next & 0xC0) == 0x80;
      if (!fits) break;
      code_point = (code_point << 6) | (next & 0x3Fu);
      ++taken;
    }
    at += static_cast<std::size_t>(taken);
    if (lead.length == 0 || taken < lead.length) {
      wide += kReplacement;  // the maximal ill-formed subpart, or the lone byte
    } else {
      append_code_point(wide, code_point);
    }
  }
  return wide;
}

std::string utf8_from_wide(std::wstring_view wide) {
  std::string bytes;
  bytes.reserve(wide.size());
  for (std::size_t at = 0; at < wide.size(); ++at) {
    const wchar_t unit = wide[at];
    if (is_high_surrogate(unit) && at + 1 < wide.size() && is_low_surrogate(wide[at + 1])) {
      const char32_t high = unit - 0xD800u;
      const char32_t low = wide[++at] - 0xDC00u;
      text::append_utf8(bytes, 0x10000 + (high << 10) + low);
    } else {
      text::append_utf8(bytes, static_cast<char32_t>(unit));  // an unpaired surrogate too
    }
  }
  return bytes;
}

}  // namespace child_process
