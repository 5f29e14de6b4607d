/*
 * Reads and changes the process environment through the C library, bytes unconverted.
 */
#include <stdlib.h>  // setenv, unsetenv

#include <cstdlib>  // std::getenv

#include "tests/golden_live/testing/test_environment.hpp"

namespace golden_live::test_support {

std::optional<std::string> test_environment(const char* name) {
  // Copied into a string, so a later setenv cannot change it; set but empty stays distinct from
  // unset.
  if (const char* value = std::getenv(name)) return value;
  return std::nullopt;
}

void set_test_environment(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

}  // namespace golden_live::test_support
