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

/// What `die_while_starting` exits with.
inline constexpr int kDiedWhileStarting = 42;

/// Starts `argv` through the library (`start_child`) and ends this process
/// at once, with `kDiedWhileStarting`, at the worst moment: the new child
/// created and not yet running (Windows: suspended). Its process id is
/// written to `pid_file` first, as decimal text. POSIX has no such moment
/// (a child runs from its creation): there it answers 99 and starts nothing.
int die_while_starting(const std::vector<std::string>& argv, const std::string& pid_file);

}  // namespace child_process::testing
