/*
 * Accepts or refuses an agent id by its length, its first character and then every character.
 */
#include "lark/agent_id.hpp"

namespace lark {
namespace {

constexpr std::size_t kMaxIdLength = 64;

// Spelled-out ranges, unlike std::isalnum, do not depend on the locale and are well defined for
// negative char values.
bool is_alphanumeric(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

bool is_valid_agent_id(std::string_view id) {
  if (id.empty() || id.size() > kMaxIdLength || !is_alphanumeric(id.front())) return false;
  for (char c : id) {
    if (!is_alphanumeric(c) && c != '.' && c != '_' && c != '-') return false;
  }
  return true;  // "." and ".." fail the first-character rule
}

}  // namespace lark
