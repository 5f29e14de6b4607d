#pragma once
/// Reading bytes as UTF-8: one validator, one decoder and one replacement
/// rule for the runner, the JSON reader and writer, and the suite.
///
/// Well-formed means: no stray continuation byte, no overlong form, no
/// surrogate, nothing above U+10FFFF and no sequence cut short.

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

/// U+FFFD REPLACEMENT CHARACTER, encoded as UTF-8: what stands for bytes that
/// are not text.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

/// The length (1 to 4) of the well-formed sequence that starts at
/// `bytes[at]`, or 0 when none starts there. `at` must be inside `bytes`.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at);

/// True when all of `bytes` is well-formed UTF-8; the empty text is.
bool is_valid_utf8(std::string_view bytes);

/// `bytes` decoded as UTF-8, each maximal ill-formed subpart (the longest run
/// that begins a well-formed sequence but does not complete one, else a single
/// byte) replaced by one U+FFFD. Valid input comes back unchanged, so the
/// result is always valid UTF-8.
std::string utf8_lossy(std::string_view bytes);

}  // namespace text
