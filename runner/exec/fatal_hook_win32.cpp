// The fatal ends on Windows: an unhandled structured exception (an access
// violation, a division by zero, an illegal instruction) reaches the
// process's exception filter; abort raises SIGABRT.

#include <windows.h>

#include <algorithm>  // std::min
#include <csignal>
#include <cstdio>

#include "runner/exec/fatal_hook.hpp"
#include "runner/os/standard_streams.hpp"

namespace runner::detail {
namespace {

LPTOP_LEVEL_EXCEPTION_FILTER g_previous_filter = nullptr;
void (*g_previous_abort_handler)(int) = SIG_DFL;

LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* exception) {
  dump_captured_output();
  if (g_previous_filter != nullptr) return g_previous_filter(exception);
  return EXCEPTION_CONTINUE_SEARCH;  // the system's own report and end
}

// The C runtime resets the handler before calling it; abort then ends the
// process as it would have.
void on_abort(int signal) {
  dump_captured_output();
  if (g_previous_abort_handler != SIG_DFL && g_previous_abort_handler != SIG_IGN &&
      g_previous_abort_handler != SIG_ERR) {
    g_previous_abort_handler(signal);
  }
}

}  // namespace

void install_fatal_handlers() {
  g_previous_filter = SetUnhandledExceptionFilter(on_unhandled_exception);
  g_previous_abort_handler = std::signal(SIGABRT, on_abort);
}

void remove_fatal_handlers() {
  SetUnhandledExceptionFilter(g_previous_filter);
  std::signal(SIGABRT, g_previous_abort_handler == SIG_ERR ? SIG_DFL : g_previous_abort_handler);
}

void hold_standard_streams() {
  _lock_file(real_stderr());
  _lock_file(real_stdout());
  std::fflush(real_stdout());  // the lock is the thread's own: it may take it again
}

void write_to_standard_output(std::string_view bytes) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    DWORD written = 0;
    if (WriteFile(output, bytes.data() + done, chunk, &written, nullptr) == 0 || written == 0) {
      return;
    }
    done += written;
  }
}

}  // namespace runner::detail
