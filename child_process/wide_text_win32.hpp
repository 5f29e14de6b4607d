#pragma once
/// UTF-8 to UTF-16 and back, for the Windows side of the library, where the
/// system speaks UTF-16 and the rest of the project UTF-8.
///
/// Lossless for what Windows can hold: an unpaired surrogate (which a
/// Windows environment may contain) becomes its three-byte form and back, so
/// that the inherited environment reaches a child unchanged. Bytes that are
/// not UTF-8 cannot travel as UTF-16: each maximal ill-formed subpart (as
/// text::utf8_lossy counts them) becomes one U+FFFD.

#include <string>
#include <string_view>

namespace child_process {

std::wstring wide_from_utf8(std::string_view bytes);
std::string utf8_from_wide(std::wstring_view wide);

}  // namespace child_process
