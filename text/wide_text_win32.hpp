#pragma once
/// Windows' UTF-16 text as the UTF-8 the rest of the project speaks, for
/// what is shown or compared as text: command-line words, system messages.
/// An unpaired surrogate, which no UTF-8 can hold, becomes U+FFFD. (The
/// child-process library keeps a lossless form of its own for environments,
/// which must reach a child unchanged.)

#include <string>
#include <string_view>

namespace text {

std::string utf8_from_utf16(std::wstring_view wide);

}  // namespace text
