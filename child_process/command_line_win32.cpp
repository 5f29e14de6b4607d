#include "child_process/command_line_win32.hpp"

#include <string_view>

#include "child_process/wide_text_win32.hpp"

namespace child_process {
namespace {

// An argument without a space, tab, line feed, vertical tab or double quote
// goes bare; any other, and the empty one, in double quotes, where a run of
// backslashes is doubled when a double quote follows it (an escaped one
// inside, or the closing one) and a double quote inside is escaped.
void append_argument(std::wstring& line, std::wstring_view argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t unit : argument) {
    if (unit == L'\\') {
      ++backslashes;
      continue;
    }
    if (unit == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    backslashes = 0;
    line += unit;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

}  // namespace

std::wstring command_line(const std::string& program, const std::vector<std::string>& args) {
  std::wstring line = L"\"" + wide_from_utf8(program) + L"\"";
  for (const std::string& argument : args) {
    line += L' ';
    append_argument(line, wide_from_utf8(argument));
  }
  return line;
}

}  // namespace child_process
