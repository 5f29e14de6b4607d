#include "runner/exec/interruption.hpp"

#include <signal.h>  // sigaction, raise
#include <time.h>    // clock_gettime

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>  // std::_Exit

#include "runner/cancellation.hpp"

namespace runner {
namespace {

constexpr int kInterruptingSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> g_received{0};
// When the first signal came (monotonic nanoseconds); 0 until it is noted.
std::atomic<std::int64_t> g_first_at{0};
static_assert(std::atomic<int>::is_always_lock_free &&
              std::atomic<std::int64_t>::is_always_lock_free);
// Made before the handlers are installed: the handler creates nothing.
Cancellation* g_cancellation = nullptr;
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
  int none = 0;
  if (g_received.compare_exchange_strong(none, signal)) {
    g_first_at.store(monotonic_now());
    g_cancellation->cancel();
  } else {
    // Another signal during the clean-up. Within the first second it is the
    // same request again (a terminal sends Ctrl-C to the whole group, and
    // wrappers such as `timeout` pass it on as well): the clean-up goes on.
    const std::int64_t first = g_first_at.load();
    const std::int64_t since_first = monotonic_now() - first;
    if (first != 0 && since_first >= kRepeatEndsAtOnceAfter.count()) {
      // End now. The signal is blocked while its handler runs, so the raised
      // one lands as the handler returns.
      restore_default(signal);
      raise(signal);
    }
  }
  errno = saved_errno;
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
  return g_received.load();
}

std::string_view signal_name(int signal) {
  switch (signal) {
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
