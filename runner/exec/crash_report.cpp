/*
 * Passes a crash from the dying case thread to the runner thread through static storage and one
 * atomic state. The crashed thread claims the state, fills the globals, publishes them and waits;
 * the runner thread sees `pending()`, copies the record with `crash()`, completes the reports and
 * calls `finish()`. The state is not reset, so one crash per process is recorded.
 */
#include "runner/exec/crash_report.hpp"

#include <array>
#include <atomic>
#include <cstring>  // std::strlen

#include "runner/exec/backtrace.hpp"
#include "runner/exec/capture.hpp"
#include "runner/exec/failure_text.hpp"
#include "runner/exec/thread_identity.hpp"
#include "runner/os/output_files.hpp"
#include "runner/os/report_stream_gate.hpp"

namespace runner {
namespace {

constexpr std::size_t kMaxCrashFrames = 128;

// Moves only forward: claimed by the crashed thread, published by it, then ended by the runner
// thread.
enum State : int { kNone, kRecording, kPending, kDone };

// Written by the crashed thread before `g_state` turns pending, read by the
// runner thread after; made before any case runs.
std::atomic<bool> g_completion_present{false};
std::atomic<bool> g_console_writes{false};
std::atomic<bool> g_name_on_stderr{true};
std::atomic<long> g_completer_thread{0};
std::atomic<int> g_state{kNone};
std::string_view g_case_name;
const char* g_cause = "";
std::array<void*, kMaxCrashFrames> g_crash_frames{};
std::size_t g_frame_count = 0;
const CaptureBuffer* g_output = nullptr;

// Counts sleeps instead of reading a clock: 2000 ms / 10 gives 200 steps. It also returns when
// time runs out, so a caller that cares must look at the state again.
void wait_while_not_done() {
  const int steps = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(kCrashReportWait).count() / 10);
  for (int i = 0; i < steps && g_state.load() != kDone; ++i) detail::pause_briefly();
}

}  // namespace

CrashCompletion::CrashCompletion(bool console_writes, bool name_on_stderr) {
  prepare_stack_capture();
  g_console_writes = console_writes;
  g_name_on_stderr = name_on_stderr;
  g_completer_thread = os_thread_id();
  // Raised last, so a handler that sees it also sees the values stored above.
  g_completion_present = true;
}

CrashCompletion::~CrashCompletion() {
  g_completion_present = false;
}

bool CrashCompletion::pending() {
  // Pairs with the release store of `kPending`, which makes the plain globals readable here.
  return g_state.load(std::memory_order_acquire) == kPending;
}

bool CrashCompletion::names_on_stderr() {
  return g_name_on_stderr.load();
}

CaseCrash CrashCompletion::crash() {
  CaseCrash crash;
  crash.case_name = std::string(g_case_name);
  crash.cause = g_cause;
  crash.frames.assign(g_crash_frames.begin(), g_crash_frames.begin() + g_frame_count);
  if (g_output != nullptr) {
    g_output->try_read([&](std::string_view bytes) { crash.output += bytes; });
  }
  return crash;
}

void CrashCompletion::finish() {
  g_state.store(kDone);
  detail::wait_for_the_end();
}

namespace detail {

void complete_reports_before_dying(const char* cause, const CaptureBuffer* output,
                                   const void* context) {
  const std::optional<std::string_view> name = current_case_name();
  // The completer thread must not wait here: it would be waiting for itself.
  if (!name || !g_completion_present.load() || g_completer_thread.load() == os_thread_id()) return;
  int none = kNone;
  // Only one thread gets past this exchange, so the globals have a single writer.
  if (!g_state.compare_exchange_strong(none, kRecording)) {
    wait_while_not_done();  // another case crashed first: its reports come first
    return;
  }
  // Keeps a view, not a copy; the thread that runs the case stays in this function while the
  // record is read.
  g_case_name = *name;
  g_cause = cause;
  const std::size_t count = capture_frames(g_crash_frames);
  // From the frame that crashed on: the handler's own are no news.
  const std::size_t first =
      interrupted_frame(std::span<void* const>(g_crash_frames.data(), count), context);
  // Shifts in place: with 10 frames and `first` 3, frames 3 to 9 move to 0 to 6 and the count
  // becomes 7.
  for (std::size_t i = first; i < count; ++i) g_crash_frames[i - first] = g_crash_frames[i];
  g_frame_count = count - first;
  g_output = output;
  if (g_name_on_stderr.load()) {
    write_to_standard_error("case '");
    write_to_standard_error(*name);
    write_to_standard_error("' crashed: ");
    write_to_standard_error(std::string_view(cause, std::strlen(cause)));
    write_to_standard_error("\n");
  }
  if (g_console_writes.load()) {
    // Done before publishing, because the runner thread needs these streams to write the console
    // report.
    release_standard_streams();
    set_streams_after_crash(StreamsAfterCrash::open);
  } else {
    set_streams_after_crash(StreamsAfterCrash::closed);
  }
  // Everything the runner thread reads must be written above this line.
  g_state.store(kPending, std::memory_order_release);
  wait_while_not_done();
  if (g_state.load() != kDone) remove_file_at_crash();
}

}  // namespace detail
}  // namespace runner
