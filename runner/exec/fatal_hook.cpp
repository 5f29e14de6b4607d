#include "runner/exec/fatal_hook.hpp"

#include <atomic>
#include <cstdlib>  // std::abort
#include <exception>

#include "runner/exec/capture.hpp"
#include "runner/exec/crash_report.hpp"
#include "runner/os/report_stream_gate.hpp"

namespace runner {
namespace {

std::terminate_handler g_previous_terminate = nullptr;

// The process dies once: the output is written by the first fatal failure
// only (terminate calls abort, which raises SIGABRT).
std::atomic<bool> g_dumped{false};
// The buffer the first one wrote, for the handlers that come after it.
std::atomic<const CaptureBuffer*> g_dumped_buffer{nullptr};

void on_terminate() {
  detail::dump_captured_output();
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

}  // namespace

namespace detail {

const CaptureBuffer* dump_captured_output() {
  if (g_dumped.exchange(true)) return g_dumped_buffer.load();
  // A report line under way ends first (within a second); the report
  // writes nothing more while the streams are taken.
  set_streams_after_crash(StreamsAfterCrash::held);
  for (int step = 0; step < 100 && report_writes_under_way(); ++step) pause_briefly();
  hold_standard_streams();
  // The failure's own report that follows goes to the real standard error.
  const CaptureBuffer* buffer = abandon_current_capture();
  if (buffer != nullptr) buffer->try_read(write_to_standard_output);
  g_dumped_buffer = buffer;
  return buffer;
}

}  // namespace detail

FatalHook::FatalHook() {
  set_streams_after_crash(StreamsAfterCrash::open);
  g_dumped = false;
  g_dumped_buffer = nullptr;
  g_previous_terminate = std::set_terminate(on_terminate);
  detail::install_fatal_handlers();
}

FatalHook::~FatalHook() {
  detail::remove_fatal_handlers();
  std::set_terminate(g_previous_terminate);
}

}  // namespace runner
