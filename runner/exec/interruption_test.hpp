#pragma once
// The platform's part of the interruption tests: what interrupts a run, and
// how a process ends by it.

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace runner::test {

/// The interruptions a test sends, by kind: interrupt, terminate, hang up.
/// On POSIX SIGINT, SIGTERM and SIGHUP; on Windows Ctrl-Break for each (a
/// test cannot close its own console, and Ctrl-C does not reach a process
/// started as gtest's death tests start theirs).
enum class Kind { interrupt, terminate, hang_up };
int interruption(Kind kind);

/// Whether this process can send itself an interruption; and if not, why.
bool can_send_interruptions();
const char* why_interruptions_cannot_be_sent();

/// Sends `interruption` to this process.
bool send_interruption(int interruption);

/// How a process ended at once by `interruption` ends.
std::function<bool(int)> ended_by(int interruption);

}  // namespace runner::test
