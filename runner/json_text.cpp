#include "runner/json_text.hpp"

#include <charconv>  // std::to_chars
#include <cstdio>    // std::snprintf

namespace runner {

std::string json_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case 0x22:
        out += "\\\"";
        break;
      case 0x5C:
        out += "\\\\";
        break;
      case 0x08:
        out += "\\b";
        break;
      case 0x09:
        out += "\\t";
        break;
      case 0x0A:
        out += "\\n";
        break;
      case 0x0C:
        out += "\\f";
        break;
      case 0x0D:
        out += "\\r";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", byte);
          out += escape;
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string plain_decimal(double value) {
  // Fixed notation without a precision is the shortest form that reads back
  // exactly; the longest double (a subnormal) needs about 330 characters.
  char text[400];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (error != std::errc{}) return "0";  // cannot happen for a finite double
  return std::string(text, end);
}

std::string plain_seconds(std::chrono::nanoseconds duration) {
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(duration);
  const auto nanos = duration - whole;
  return plain_decimal(static_cast<double>(whole.count()) +
                       static_cast<double>(nanos.count()) / 1e9);
}

}  // namespace runner
