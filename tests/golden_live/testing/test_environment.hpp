#pragma once
/// The test process's own environment, changed by the tests that start the
/// suite or a tool with it. The system calls are in
/// test_environment_posix.cpp and test_environment_win32.cpp.

#include <optional>
#include <string>

namespace golden_live::test_support {

/// The variable's value as UTF-8 text; nothing when it is unset.
std::optional<std::string> test_environment(const char* name);

/// Sets the variable to `value` (UTF-8), or unsets it with no value.
void set_test_environment(const char* name, const std::optional<std::string>& value);

}  // namespace golden_live::test_support
