#pragma once
/// The failure text a failing case writes to its own standard error, and the
/// thread names it shows. While the case is captured that standard error is
/// its capture buffer (capture.hpp), so the text reaches the report with the
/// case's output.

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "runner/case.hpp"  // TableRowCase
#include "runner/check.hpp"
#include "runner/settings.hpp"

namespace runner {

/// While alive, the calling thread is the case thread of `name`.
class CaseNameScope {
 public:
  explicit CaseNameScope(std::string_view name);
  ~CaseNameScope();
  CaseNameScope(const CaseNameScope&) = delete;
  CaseNameScope& operator=(const CaseNameScope&) = delete;

 private:
  std::optional<std::string_view> previous_;
};

/// While alive, the calling thread runs the table row `row` (none: a case
/// that is not a row), whose values its failures show.
class CaseRowScope {
 public:
  explicit CaseRowScope(const TableRowCase* row);
  ~CaseRowScope();
  CaseRowScope(const CaseRowScope&) = delete;
  CaseRowScope& operator=(const CaseRowScope&) = delete;

 private:
  const TableRowCase* previous_;
};

/// The table row the calling thread runs; null when it runs none.
const TableRowCase* current_table_row();

/// A failure's message as a table row's case shows it: `message`, then a
/// line "row: " + the row's values when the calling thread runs a row;
/// otherwise `message` unchanged.
std::string with_row_values(std::string message);

/// The case name of the calling thread; "main" for the process's main thread,
/// "<unnamed>" for any other thread.
std::string current_thread_name();

/// The name of the case the calling thread runs, if it runs one. Safe in a
/// signal handler.
std::optional<std::string_view> current_case_name();

/// Whether the backtrace setting in `settings` asks for a backtrace: present
/// and not "0".
bool backtrace_requested(const Settings& settings);

/// The failure report's text: the panic line with the thread and the place,
/// the message, then a backtrace or, for the first failure of the process
/// only, the note on how to get one.
std::string failure_report_text(std::string_view thread_name, long thread_id,
                                const std::optional<SourceLocation>& where,
                                std::string_view message, bool want_backtrace, bool first_failure);

/// The same text in its three parts, head + message + tail, so that a large
/// message is written out without being copied.
std::string failure_report_head(std::string_view thread_name, long thread_id,
                                const std::optional<SourceLocation>& where);
std::string failure_report_tail(bool want_backtrace, bool first_failure);

namespace detail {
/// Set until the first failure of the process has been reported; only that
/// report carries the note on backtraces. Tests set it again.
std::atomic<bool>& first_failure_flag();
}  // namespace detail

/// Writes the report of a failure that is not a `CheckFailure` (an exception
/// of another type reached the runner) to the case's standard error.
void report_uncaught_failure(std::string_view message);

}  // namespace runner
