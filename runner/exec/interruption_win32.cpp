// The console's control events: Ctrl-C, Ctrl-Break, and the console closing
// (or the user logging off, or the system shutting down).

#include <windows.h>

#include <chrono>
#include <cstdint>

#include "runner/cancellation.hpp"
#include "runner/exec/interruption.hpp"

namespace runner {
namespace {

// The status of a console program ended by Ctrl-C or Ctrl-Break.
constexpr UINT kControlCExit = 0xC000013A;

// An interruption is its control event plus one, so that none is 0.
int interruption_of(DWORD event) {
  return static_cast<int>(event) + 1;
}

std::int64_t monotonic_now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
             .count() +
         1;  // never 0
}

bool ends_the_process_on_return(DWORD event) {
  return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

// Runs on a thread the system starts for the event.
BOOL WINAPI on_console_event(DWORD event) {
  const detail::Reaction reaction =
      detail::note_interruption(interruption_of(event), monotonic_now());
  // The system ends the process once this handler returns from a close: hold
  // it until the clean-up has ended the process (or the system's own time
  // limit has).
  if (ends_the_process_on_return(event)) Sleep(INFINITE);
  // FALSE hands the event on to the default handler, which ends the process.
  return reaction == detail::Reaction::end_at_once ? FALSE : TRUE;
}

}  // namespace

InterruptionHandlers::InterruptionHandlers() {
  run_cancellation();  // made now: the handler creates nothing
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

InterruptionHandlers::~InterruptionHandlers() {
  SetConsoleCtrlHandler(on_console_event, FALSE);
}

std::string_view interruption_name(int interruption) {
  switch (interruption - 1) {
    case CTRL_C_EVENT:
      return "CTRL_C_EVENT";
    case CTRL_BREAK_EVENT:
      return "CTRL_BREAK_EVENT";
    case CTRL_CLOSE_EVENT:
      return "CTRL_CLOSE_EVENT";
    case CTRL_LOGOFF_EVENT:
      return "CTRL_LOGOFF_EVENT";
    case CTRL_SHUTDOWN_EVENT:
      return "CTRL_SHUTDOWN_EVENT";
    default:
      return "a console event";
  }
}

void end_as_interrupted(int) {
  // Everything is flushed and cleaned up by now; other case threads may
  // still hold the C runtime's locks, which ExitProcess would wait on.
  TerminateProcess(GetCurrentProcess(), kControlCExit);
  ExitProcess(kControlCExit);  // not reached
}

}  // namespace runner
