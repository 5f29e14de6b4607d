// The fatal signals on POSIX.

#include <signal.h>
#include <time.h>    // nanosleep
#include <unistd.h>  // write, pause

#include <array>
#include <cerrno>
#include <cstdio>

#include "runner/exec/crash_report.hpp"
#include "runner/exec/fatal_hook.hpp"
#include "runner/os/standard_streams.hpp"

namespace runner::detail {
namespace {

constexpr std::array<int, 5> kFatalSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Entry i holds the action that kFatalSignals[i] had before installation.
std::array<struct sigaction, kFatalSignals.size()> g_previous_actions{};

std::size_t signal_slot(int signal) {
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    if (kFatalSignals[i] == signal) return i;
  }
  return 0;
}

const char* signal_name(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
    default:
      return "SIGABRT";
  }
}

// A write may take only part of the bytes: if 10 of 25 go out, the next call offers the other 15.
// An interrupted call is repeated; any other error ends the attempt.
void write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void on_fatal_signal(int signal, siginfo_t* info, void* context) {
  const CaptureBuffer* output = dump_captured_output();
  complete_reports_before_dying(signal_name(signal), output, context);
  // Back to what was there before. A fault happens again when this handler
  // returns, with its real details; a signal that was sent must be sent again.
  sigaction(signal, &g_previous_actions[signal_slot(signal)], nullptr);
  // A positive si_code marks a fault raised by the kernel, zero or less a signal sent by a
  // process, as abort does. The signal is blocked while its handler runs, so the one raised here
  // stays pending until the return and then meets the restored action.
  if (info == nullptr || info->si_code <= 0) raise(signal);
}

}  // namespace

void install_fatal_handlers() {
  struct sigaction action {};
  action.sa_sigaction = on_fatal_signal;
  sigemptyset(&action.sa_mask);
  // SA_ONSTACK takes the thread's alternate signal stack where one is set up; an overflowed stack
  // has no room for a handler.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    sigaction(kFatalSignals[i], &action, &g_previous_actions[i]);
  }
}

void remove_fatal_handlers() {
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    sigaction(kFatalSignals[i], &g_previous_actions[i], nullptr);
  }
}

void hold_standard_streams() {
  // The calling thread owns both locks from here on, so it can flush with the unlocked variant.
  flockfile(real_stderr());
  flockfile(real_stdout());
  fflush_unlocked(real_stdout());
}

void write_to_standard_output(std::string_view bytes) {
  write_all(1, bytes);
}

void write_to_standard_error(std::string_view bytes) {
  write_all(2, bytes);
}

// Only the thread that took the locks may release them.
void release_standard_streams() {
  funlockfile(real_stdout());
  funlockfile(real_stderr());
}

void pause_briefly() {
  // 10 ms, so the 100 steps in `dump_captured_output` add up to about a second.
  const timespec step{0, 10'000'000};
  nanosleep(&step, nullptr);
}

void wait_for_the_end() {
  // `pause` returns after a handled signal, hence the loop.
  for (;;) ::pause();
}

}  // namespace runner::detail
