#include "runner/exec/interruption.hpp"

#include <signal.h>  // sigaction, raise

#include <csignal>
#include <cstdlib>  // std::_Exit

#include "runner/cancellation.hpp"

namespace runner {
namespace {

constexpr int kInterruptingSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t g_received = 0;
// Made before the handlers are installed: the handler creates nothing.
Cancellation* g_cancellation = nullptr;
struct sigaction g_previous[3];

void restore_default(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void on_interrupting_signal(int signal) {
  if (g_received != 0) {
    // A second signal during the clean-up: end now. The signal is blocked
    // while its handler runs, so the raised one lands as the handler returns.
    restore_default(signal);
    raise(signal);
    return;
  }
  g_received = signal;
  g_cancellation->cancel();
}

}  // namespace

InterruptionHandlers::InterruptionHandlers() {
  g_cancellation = &run_cancellation();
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

int InterruptionHandlers::received() {
  return g_received;
}

void end_by_signal(int signal) {
  restore_default(signal);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  std::_Exit(128 + signal);  // not reached: the default action of these signals ends the process
}

}  // namespace runner
