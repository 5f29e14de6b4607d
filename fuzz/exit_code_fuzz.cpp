// The golden exit-code parser against std::from_chars: the same number for
// every signed 32-bit integer, and the same error for every other text, also
// once a golden file's text is trimmed.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>  // std::abort
#include <string_view>
#include <variant>

#include "tests/golden_live/golden_store.hpp"
#include "tests/golden_live/stream_checks.hpp"
#include "text/utf8.hpp"

namespace {

using golden_live::ParseIntError;

void require(bool condition) {
  if (!condition) std::abort();
}

// What the parser should answer, from the standard library: an optional
// sign, then digits only; read from the left, the first fault decides.
std::variant<std::int32_t, ParseIntError> reference(std::string_view text) {
  using Kind = ParseIntError::Kind;
  if (text.empty()) return ParseIntError{Kind::Empty};
  const bool negative = text.front() == '-';
  const bool signed_text = negative || text.front() == '+';
  const std::string_view digits = text.substr(signed_text ? 1 : 0);
  const std::size_t bad = digits.find_first_not_of("0123456789");
  const std::string_view run = digits.substr(0, bad);
  if (!run.empty()) {
    // from_chars takes a minus sign but no plus sign.
    const std::string_view number = negative ? text.substr(0, run.size() + 1) : run;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range) {
      return ParseIntError{negative ? Kind::NegOverflow : Kind::PosOverflow};
    }
    require(error == std::errc{} && end == number.data() + number.size());
    if (bad == std::string_view::npos) return value;
  }
  return ParseIntError{Kind::InvalidDigit};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  require(golden_live::parse_int32(text) == reference(text));
  // A golden file's text is trimmed first: what is left lies inside the
  // text and starts and ends with no ASCII white space.
  if (text::is_valid_utf8(text)) {
    const std::string_view trimmed = golden_live::trim_white_space(text);
    require(trimmed.empty() || (trimmed.data() >= text.data() &&
                                trimmed.data() + trimmed.size() <= text.data() + text.size()));
    constexpr std::string_view kAsciiBlanks = " \t\n\v\f\r";
    require(trimmed.empty() || (kAsciiBlanks.find(trimmed.front()) == std::string_view::npos &&
                                kAsciiBlanks.find(trimmed.back()) == std::string_view::npos));
    require(golden_live::parse_int32(trimmed) == reference(trimmed));
  }
  return 0;
}
