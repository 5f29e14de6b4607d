#pragma once
/// Stopping the suite before any case runs, for a setting it cannot work
/// with: the runner's own settings stop a run the same way.

#include <string>

namespace golden_live {

/// The status of a stopped suite, as of a failed run.
inline constexpr int kStoppedStatus = 101;

/// Writes "error: ", `message` and a line end on standard error and ends the
/// process with `kStoppedStatus`.
[[noreturn]] void stop_suite(const std::string& message);

}  // namespace golden_live
