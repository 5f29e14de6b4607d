#pragma once
/// Writing past the capture: text meant for whoever runs the test program
/// rather than for one case's report, such as a warning about a setting or a
/// list of what the run changed, written once the report is done.

#include <string_view>

namespace runner {

/// Writes `text` to the process's standard error as it was before the runner
/// captured what cases print, from any thread, a case's own included. What
/// the report has written to standard output so far is flushed first, so that
/// the text follows it, and the text is flushed at once. A failed write is not
/// reported.
void write_uncaptured_stderr(std::string_view text);

}  // namespace runner
