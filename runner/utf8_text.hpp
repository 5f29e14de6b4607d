#pragma once
/// Reading captured bytes as text: machine-readable reports show a case's
/// output as UTF-8 even when the case printed something else.

#include <string>
#include <string_view>

namespace runner {

/// `bytes` decoded as UTF-8, each invalid sequence (each maximal ill-formed
/// subpart) replaced by U+FFFD. Valid input comes back unchanged.
std::string utf8_lossy(std::string_view bytes);

}  // namespace runner
