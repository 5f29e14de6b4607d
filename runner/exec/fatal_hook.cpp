#include "runner/exec/fatal_hook.hpp"

#include <atomic>
#include <cstdlib>  // std::abort
#include <exception>

#include "runner/exec/capture.hpp"

namespace runner {
namespace {

std::terminate_handler g_previous_terminate = nullptr;

// The process dies once: the output is written by the first fatal failure
// only (terminate calls abort, which raises SIGABRT).
std::atomic<bool> g_dumped{false};

void on_terminate() {
  detail::dump_captured_output();
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

}  // namespace

namespace detail {

void dump_captured_output() {
  if (g_dumped.exchange(true)) return;
  hold_standard_streams();
  // The failure's own report that follows goes to the real standard error.
  const CaptureBuffer* buffer = abandon_current_capture();
  if (buffer != nullptr) buffer->try_read(write_to_standard_output);
}

}  // namespace detail

FatalHook::FatalHook() {
  g_dumped = false;
  g_previous_terminate = std::set_terminate(on_terminate);
  detail::install_fatal_handlers();
}

FatalHook::~FatalHook() {
  detail::remove_fatal_handlers();
  std::set_terminate(g_previous_terminate);
}

}  // namespace runner
