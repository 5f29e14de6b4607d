#pragma once
/// Whether bytes are well-formed UTF-8, as environment settings must be to
/// count as text.

#include <string_view>

namespace runner {

/// True when `bytes` is well-formed UTF-8 (no overlongs, no surrogates, at
/// most U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

}  // namespace runner
