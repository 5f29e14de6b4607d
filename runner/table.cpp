#include "runner/table.hpp"

namespace runner {
namespace {

// Kept as they are in a made label: ASCII letters and digits, '.', '-', '_',
// and every byte of non-ASCII UTF-8 text.
bool kept_in_label(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') || c == '.' || c == '-' || c == '_' || byte >= 0x80;
}

}  // namespace

std::string label_from_values(std::string_view values_description) {
  std::string label;
  bool gap = false;  // characters left out since the last one kept
  for (const char c : values_description) {
    if (!kept_in_label(c)) {
      gap = true;
      continue;
    }
    if (gap && !label.empty() && label.back() != '_' && c != '_') label += '_';
    gap = false;
    label += c;
  }
  while (!label.empty() && label.back() == '_') label.pop_back();
  const std::size_t first = label.find_first_not_of('_');
  label.erase(0, first == std::string::npos ? label.size() : first);
  return label.empty() ? "_" : label;
}

}  // namespace runner
