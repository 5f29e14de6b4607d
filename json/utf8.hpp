#pragma once
/// UTF-8 validation shared by the reader and the writer.

#include <cstddef>
#include <string_view>

namespace json::detail {

/// The length (1 to 4) of the well-formed UTF-8 sequence that starts at
/// `text[at]`, or 0 when none starts there: a stray continuation byte, an
/// overlong form, a surrogate, a code point above U+10FFFF or a sequence cut
/// short all count as ill-formed.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);

}  // namespace json::detail
