/*
 * Trims and searches the tool's decoded output, and words the failure when a search finds nothing.
 * Trimming works on views and copies no text; a message string is built only after a check has
 * failed.
 */
#include "tests/golden_live/stream_checks.hpp"

#include <algorithm>

namespace golden_live {
namespace {

// White_Space code points outside ASCII, as their UTF-8 encodings.
constexpr std::string_view kWideWhiteSpace[] = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

// The range from tab to carriage return covers line feed, vertical tab and form feed as well.
bool is_ascii_white_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Answers the byte length of one leading white-space character, or 0, which ends the caller's
// loop. No encoding in the table is a prefix of another, so its order does not matter.
std::size_t leading_white_space(std::string_view text) {
  if (text.empty()) return 0;
  if (is_ascii_white_space(text.front())) return 1;
  for (std::string_view space : kWideWhiteSpace) {
    if (text.starts_with(space)) return space.size();
  }
  return 0;
}

// Comparing whole encodings from the back is sound because the text is valid UTF-8, where a match
// cannot begin inside another character.
std::size_t trailing_white_space(std::string_view text) {
  if (text.empty()) return 0;
  if (is_ascii_white_space(text.back())) return 1;
  for (std::string_view space : kWideWhiteSpace) {
    if (text.ends_with(space)) return space.size();
  }
  return 0;
}

}  // namespace

// An all-blank text is used up by the first loop, and the second then stops at once. The result
// points into the caller's text and must not outlive it.
std::string_view trim_white_space(std::string_view text) {
  while (std::size_t n = leading_white_space(text)) text.remove_prefix(n);
  while (std::size_t n = trailing_white_space(text)) text.remove_suffix(n);
  return text;
}

// The template is searched once, before the text goes in, so a "{}" inside the text stays as it
// is.
std::string fill_template(std::string_view message_template, std::string_view text) {
  const std::size_t slot = message_template.find("{}");
  if (slot == std::string_view::npos) return std::string(message_template);
  std::string message(message_template.substr(0, slot));
  message.append(text);
  message.append(message_template.substr(slot + 2));
  return message;
}

void check_contains(std::string_view decoded, std::string_view needle,
                    std::string_view message_template, runner::SourceLocation where) {
  check_contains_any(decoded, {needle}, message_template, where);
}

void check_contains_any(std::string_view decoded, std::initializer_list<std::string_view> needles,
                        std::string_view message_template, runner::SourceLocation where) {
  // An empty needle is found in any text, while an empty list of needles finds nothing and fails.
  const bool found = std::ranges::any_of(
      needles, [&](std::string_view needle) { return decoded.find(needle) != decoded.npos; });
  if (!found) runner::fail(fill_template(message_template, decoded), where);
}

}  // namespace golden_live
