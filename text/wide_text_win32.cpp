/*
 * Converts UTF-16 to UTF-8 with two calls of the Windows converter: the first, given no buffer,
 * returns the size, and the second fills the string.
 */
#include "text/wide_text_win32.hpp"

#include <windows.h>

namespace text {

std::string utf8_from_utf16(std::wstring_view wide) {
  // The converter treats a length of 0 as an error, so empty text is answered first.
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

}  // namespace text
