#pragma once
/// For the test child only: starts a program the way a tool starts one it
/// does not wait for, outside the child-process library, so that the tests
/// see what the library does to processes it did not start itself.

#include <string>
#include <vector>

namespace child_process::testing {

/// Starts `argv` with this process's standard streams, in its process group
/// (on Windows its job), and does not wait for it; false when it cannot.
bool start_detached(const std::vector<std::string>& argv);

}  // namespace child_process::testing
