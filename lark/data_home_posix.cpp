/*
 * Copies the three variables into paths, keeping an unset one (nothing) apart from one set to
 * empty text (an empty path).
 */
#include <cstdlib>  // std::getenv

#include "lark/data_home.hpp"

namespace lark {
namespace {

std::optional<std::filesystem::path> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace

DataHomeEnvironment process_environment() {
  return {variable("QZT_HOME"), variable("HOME"), variable("USERPROFILE")};
}

}  // namespace lark
