/*
 * Composes a failure's report on the failing thread and writes it to the case's standard error as
 * head, message and tail. Scopes put the case name and table row into thread-local variables, from
 * which the report and the message take them. One flag for the whole process picks the single
 * report that carries the note on backtraces.
 */
#include "runner/exec/failure_text.hpp"

#include <atomic>
#include <cstdio>

#include "runner/exec/backtrace.hpp"
#include "runner/exec/capture.hpp"
#include "runner/exec/thread_identity.hpp"
#include "runner/settings.hpp"

namespace runner {
namespace {

// A view that owns nothing, so the name must outlive its scope. A thread the case starts itself
// has its own empty copy and shows as "<unnamed>".
thread_local std::optional<std::string_view> t_case_name;
thread_local const TableRowCase* t_row = nullptr;

// Into the case's standard error: its capture buffer while capturing, else
// the process's stream. `write_message` writes the message between the
// report's head and tail, so that a large one is not copied into one text
// with the rest.
template <class WriteMessage>
void report(const std::optional<SourceLocation>& where, WriteMessage write_message) {
  const bool want_backtrace = backtrace_requested(process_settings());
  // The flag is left alone when a backtrace is wanted, so a later report can still carry the note.
  // `exchange` lets just one of several failures at the same moment see true.
  const bool first = !want_backtrace && detail::first_failure_flag().exchange(false);
  write_to_case_stderr(failure_report_head(current_thread_name(), os_thread_id(), where));
  write_message();
  write_to_case_stderr(failure_report_tail(want_backtrace, first));
  std::fflush(stderr);
}

}  // namespace

// Remembers the outer name so that scopes nest; they must end in reverse order, on the thread that
// made them.
CaseNameScope::CaseNameScope(std::string_view name) : previous_(t_case_name) {
  t_case_name = name;
}

CaseNameScope::~CaseNameScope() {
  t_case_name = previous_;
}

// A null row hides an outer one until this scope ends.
CaseRowScope::CaseRowScope(const TableRowCase* row) : previous_(t_row) {
  t_row = row;
}

CaseRowScope::~CaseRowScope() {
  t_row = previous_;
}

const TableRowCase* current_table_row() {
  return t_row;
}

// With the row values "x=1", "broken" becomes "broken\nrow: x=1".
std::string with_row_values(std::string message) {
  if (t_row == nullptr) return message;
  return std::move(message) + "\nrow: " + t_row->values;
}

std::optional<std::string_view> current_case_name() {
  return t_case_name;
}

std::string current_thread_name() {
  // Asked first, so a case run on the main thread shows its own name, not "main".
  if (t_case_name) return std::string(*t_case_name);
  if (is_main_thread()) return "main";
  return "<unnamed>";
}

bool backtrace_requested(const Settings& settings) {
  const std::optional<std::string> value = settings.text(kBacktraceSetting);
  return value && *value != "0";
}

// For thread "b_fail", id 7 and a.cpp at 3:5 this gives "\nthread 'b_fail' (7) panicked at
// a.cpp:3:5:\n"; without a place, "panicked" is followed directly by the colon.
std::string failure_report_head(std::string_view thread_name, long thread_id,
                                const std::optional<SourceLocation>& where) {
  std::string text =
      "\nthread '" + std::string(thread_name) + "' (" + std::to_string(thread_id) + ") panicked";
  if (where) {
    text += " at " + std::string(where->file) + ":" + std::to_string(where->line) + ":" +
            std::to_string(where->column);
  }
  text += ":\n";
  return text;
}

std::string failure_report_tail(bool want_backtrace, bool first_failure) {
  // This newline ends the message, and is the whole tail when neither branch applies.
  std::string text = "\n";
  if (want_backtrace) {
    text += backtrace_text();
  } else if (first_failure) {
    text += "note: run with `";
    text += kBacktraceSetting.name;
    text += "=1` environment variable to display a backtrace\n";
  }
  return text;
}

std::string failure_report_text(std::string_view thread_name, long thread_id,
                                const std::optional<SourceLocation>& where,
                                std::string_view message, bool want_backtrace, bool first_failure) {
  std::string text = failure_report_head(thread_name, thread_id, where);
  text += message;
  text += failure_report_tail(want_backtrace, first_failure);
  return text;
}

void report_uncaught_failure(std::string_view message) {
  report(std::nullopt, [&] { write_to_case_stderr(message); });
}

namespace detail {

// Returned by reference so that a test can set it again.
std::atomic<bool>& first_failure_flag() {
  static std::atomic<bool> first{true};
  return first;
}

void report_check_failure(const CheckFailure& failure) {
  report(failure.where(), [&] { write_shared_to_stderr(failure.shared_message()); });
}

}  // namespace detail
}  // namespace runner
