#pragma once
/// Completing the reports when a case crashes (a fatal signal on POSIX, an
/// unhandled exception or abort on Windows) while other cases run.
///
/// The dying thread must not write reports itself: the crash may have broken
/// the heap, and its signal handler may do nothing but async-signal-safe
/// work. So the fatal handler (fatal_hook.hpp) of a case thread records what
/// it must in memory made beforehand (the case's name, the cause, the raw
/// frames of its stack, its capture buffer), names the case and the cause on
/// standard error, and waits; the runner thread, which looks for a crash
/// while it waits for results, completes the reports (the crashed case
/// failed, the cases still running interrupted; the JUnit document whole
/// and renamed into place) and says it is done. The dying thread then ends
/// the process the way the crash would have. Should the reports not be done
/// within `kCrashReportWait`, it ends the process anyway and removes the
/// report file it left unfinished, so no partial report stands.

#include <chrono>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

class CaptureBuffer;

/// How long a crashed case thread waits for the reports to be completed.
inline constexpr std::chrono::seconds kCrashReportWait{2};

/// A crash of a case thread, as its fatal handler recorded it.
struct CaseCrash {
  std::string case_name;
  std::string cause;          // "SIGSEGV", "exception 0xc0000005"
  std::vector<void*> frames;  // the crashed thread's stack, innermost first
  std::string output;         // what the case printed before it crashed
};

/// While alive, the calling thread (the runner thread) completes the reports
/// when a case thread crashes. With `console_writes`, the console's report
/// is still written after the crash (the JSON and JUnit formats), so the
/// dying thread lets go of the standard streams once its captured output is
/// written; the human formats keep them held, and write nothing more. With
/// `name_on_stderr`, the case, the cause and the stack are written to
/// standard error; without, the console already names the case under way
/// (the pretty report of one case at a time) and standard error stays as a
/// crash leaves it.
class CrashCompletion {
 public:
  CrashCompletion(bool console_writes, bool name_on_stderr);
  ~CrashCompletion();
  CrashCompletion(const CrashCompletion&) = delete;
  CrashCompletion& operator=(const CrashCompletion&) = delete;

  /// Whether a case thread crashed and waits for the reports.
  static bool pending();
  /// What crashed; only once `pending()`.
  static CaseCrash crash();
  /// Whether the crash is named on standard error.
  static bool names_on_stderr();
  /// The reports are complete: lets the crashed thread end the process, and
  /// waits for that.
  [[noreturn]] static void finish();
};

namespace detail {
/// For the fatal handlers, on the crashing thread: when it runs a case and a
/// `CrashCompletion` lives on another thread, records the crash, names it on
/// standard error, and returns once the reports are complete or
/// `kCrashReportWait` passed (then removing the unfinished report file).
/// Elsewhere it returns at once. A second crash waits as long for the
/// first. `context` is the handler's (a `ucontext_t`, a `CONTEXT`), which
/// says where the crash was. Async-signal-safe: `cause` must be static text.
void complete_reports_before_dying(const char* cause, const CaptureBuffer* output,
                                   const void* context);

/// The platform's part: sleeps about 10 ms (async-signal-safe); waits for
/// the process to end, for good; writes to the real standard error without
/// any stream (async-signal-safe); lets go of the locks of the real
/// standard streams that `hold_standard_streams` took.
void pause_briefly();
[[noreturn]] void wait_for_the_end();
void write_to_standard_error(std::string_view bytes);
void release_standard_streams();
}  // namespace detail

}  // namespace runner
