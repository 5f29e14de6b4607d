#pragma once
/// Reading bytes as UTF-8: one validator and one decoder for the runner, the
/// JSON reader and writer, and the suite, with the two rules by which U+FFFD
/// takes the place of what cannot be written: `utf8_lossy` for bytes that are
/// not UTF-8, and `xml_lossy` for those plus what XML 1.0 cannot carry. And
/// the one encoder of a code point, `append_utf8`.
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

/// `utf8_lossy(bytes)` with every character XML 1.0 does not allow (control
/// characters other than tab, line feed and carriage return; U+FFFE and
/// U+FFFF) replaced by one U+FFFD. Such a character would make a whole XML
/// document unreadable, even inside CDATA or as a character reference.
std::string xml_lossy(std::string_view bytes);

/// Appends the one to four bytes that encode `code_point` (at most U+10FFFF)
/// in UTF-8. A surrogate gets the three bytes of its value, which are no
/// well-formed UTF-8: a caller that writes text pairs surrogates first (as
/// the JSON reader does); Windows' environment keeps an unpaired one so, and
/// gets it back unchanged.
void append_utf8(std::string& bytes, char32_t code_point);

}  // namespace text
