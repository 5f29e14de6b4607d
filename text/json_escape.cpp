#include "text/json_escape.hpp"

namespace text {
namespace {

// The two-character escape of `byte`, or 0 when it has none.
char short_escape(unsigned char byte) {
  switch (byte) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case '\b':
      return 'b';
    case '\t':
      return 't';
    case '\n':
      return 'n';
    case '\f':
      return 'f';
    case '\r':
      return 'r';
    default:
      return 0;
  }
}

}  // namespace

std::string json_escape(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, a byte from 0x80 up would be negative without this cast, pass the `<
    // 0x20` test and be escaped.
    const auto byte = static_cast<unsigned char>(c);
    if (const char escape = short_escape(byte); escape != 0) {
      out += '\\';
      out += escape;
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\u00";
      // High digit first: 0x1F gives 1, then f.
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace text
