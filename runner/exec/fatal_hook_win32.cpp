// The fatal ends on Windows: an unhandled structured exception (an access
// violation, a division by zero, an illegal instruction) reaches the
// process's exception filter; abort raises SIGABRT.

#include <windows.h>

#include <algorithm>  // std::min
#include <csignal>
#include <cstdio>

#include "runner/exec/crash_report.hpp"
#include "runner/exec/fatal_hook.hpp"
#include "runner/os/standard_streams.hpp"

namespace runner::detail {
namespace {

LPTOP_LEVEL_EXCEPTION_FILTER g_previous_filter = nullptr;
void (*g_previous_abort_handler)(int) = SIG_DFL;

// "exception 0xc0000005", written without allocating into storage of its own.
const char* exception_cause(DWORD code) {
  static char text[] = "exception 0x00000000";
  constexpr char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < 8; ++i) text[sizeof text - 2 - i] = kDigits[(code >> (4 * i)) & 0xf];
  return text;
}

// The process ends here with the exception's code, unless an earlier filter
// handles it: the system's own ending would show a debugger's dump, and
// under wine end with status 0, which passes for success.
LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* exception) {
  const DWORD code = exception->ExceptionRecord->ExceptionCode;
  complete_reports_before_dying(exception_cause(code), dump_captured_output(),
                                exception->ContextRecord);
  if (g_previous_filter != nullptr) {
    const LONG answer = g_previous_filter(exception);
    if (answer != EXCEPTION_CONTINUE_SEARCH) return answer;
  }
  TerminateProcess(GetCurrentProcess(), code);
  return EXCEPTION_EXECUTE_HANDLER;
}

// The C runtime resets the handler before calling it; abort then ends the
// process as it would have.
void on_abort(int signal) {
  complete_reports_before_dying("SIGABRT", dump_captured_output(), nullptr);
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

void release_standard_streams() {
  _unlock_file(real_stdout());
  _unlock_file(real_stderr());
}

void pause_briefly() {
  Sleep(10);
}

void wait_for_the_end() {
  for (;;) Sleep(INFINITE);
}

namespace {

void write_to_handle(DWORD which, std::string_view bytes) {
  const HANDLE output = GetStdHandle(which);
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

}  // namespace

void write_to_standard_output(std::string_view bytes) {
  write_to_handle(STD_OUTPUT_HANDLE, bytes);
}

void write_to_standard_error(std::string_view bytes) {
  write_to_handle(STD_ERROR_HANDLE, bytes);
}

}  // namespace runner::detail
