// SIGINT, SIGTERM and SIGHUP.

#include <signal.h>  // sigaction, raise
#include <time.h>    // clock_gettime

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>  // std::_Exit

#include "runner/cancellation.hpp"
#include "runner/exec/interruption.hpp"

namespace runner {
namespace {

constexpr int kInterruptingSignals[] = {SIGINT, SIGTERM, SIGHUP};

struct sigaction g_previous[3];

void restore_default(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// clock_gettime is async-signal-safe.
std::int64_t monotonic_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void on_interrupting_signal(int signal) {
  const int saved_errno = errno;
  if (detail::note_interruption(signal, monotonic_now()) == detail::Reaction::end_at_once) {
    // End now. The signal is blocked while its handler runs, so the raised
    // one lands as the handler returns.
    restore_default(signal);
    raise(signal);
  }
  errno = saved_errno;
}

}  // namespace

InterruptionHandlers::InterruptionHandlers() {
  run_cancellation();  // made now: the handler creates nothing
  struct sigaction action {};
  action.sa_handler = on_interrupting_signal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : kInterruptingSignals) sigaddset(&action.sa_mask, signal);
  for (int i = 0; i < 3; ++i) sigaction(kInterruptingSignals[i], &action, &g_previous[i]);
}

InterruptionHandlers::~InterruptionHandlers() {
  for (int i = 0; i < 3; ++i) sigaction(kInterruptingSignals[i], &g_previous[i], nullptr);
}

std::string_view interruption_name(int interruption) {
  switch (interruption) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

void end_as_interrupted(int interruption) {
  restore_default(interruption);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, interruption);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(interruption);
  std::_Exit(128 +
             interruption);  // not reached: the default action of these signals ends the process
}

}  // namespace runner
