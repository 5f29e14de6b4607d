#include "runner/json_text.hpp"

#include <charconv>  // std::to_chars

namespace runner {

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
