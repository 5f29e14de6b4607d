#pragma once
/// The process environment as the platform gives it: one variable's value as
/// UTF-8 text. This is the runner's only look at the environment itself;
/// everything else reads it through `Settings` (settings.hpp).

#include <optional>
#include <string>
#include <string_view>

namespace runner::detail {

/// The value of the environment variable `name`; absent when it is unset.
/// A value that is not valid Unicode comes back as bytes that are not valid
/// UTF-8, so that `Settings` treats it as it treats any such value. Where
/// `HOME` is unset, the home directory of the process's account in
/// /etc/passwd (on POSIX), absent for an account that file does not hold.
std::optional<std::string> environment_variable(std::string_view name);

}  // namespace runner::detail
