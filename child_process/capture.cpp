/*
 * Builds a child's environment as "NAME=value" entries: the inherited ones that no addition
 * replaces, then the additions in their given order.
 */
#include "child_process/capture.hpp"

#include <algorithm>

namespace child_process {

std::vector<std::string> environment_with(
    const std::vector<std::pair<std::string, std::string>>& additions) {
  std::vector<std::string> entries;
  for (std::string& entry : inherited_environment()) {
    // A name is never empty: Windows keeps hidden variables such as "=C:".
    const std::string_view name = std::string_view(entry).substr(0, entry.find('=', 1));
    const bool replaced = std::ranges::any_of(
        additions, [&](const auto& addition) { return same_variable_name(addition.first, name); });
    // `name` points into `entry`, so the comparison has to come before this move.
    if (!replaced) entries.push_back(std::move(entry));
  }
  for (const auto& [name, value] : additions) entries.push_back(name + "=" + value);
  return entries;
}

}  // namespace child_process
