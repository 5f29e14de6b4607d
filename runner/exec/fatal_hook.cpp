#include "runner/exec/fatal_hook.hpp"

#include <signal.h>
#include <unistd.h>  // write

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <string_view>

#include "runner/exec/capture.hpp"

namespace runner {
namespace {

constexpr std::array<int, 5> kFatalSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::terminate_handler g_previous_terminate = nullptr;
std::array<struct sigaction, kFatalSignals.size()> g_previous_actions{};

// The process dies once: the output is written by the first fatal failure
// only (terminate calls abort, which raises SIGABRT).
std::atomic<bool> g_dumped{false};

void write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void dump_captured_output() {
  if (g_dumped.exchange(true)) return;
  // Held for good: no report text may interleave with the dying case's output.
  flockfile(real_stderr());
  flockfile(real_stdout());
  fflush_unlocked(real_stdout());
  // The failure's own report that follows goes to the real standard error.
  const CaptureBuffer* buffer = abandon_current_capture();
  if (buffer != nullptr) buffer->try_read([](std::string_view bytes) { write_all(1, bytes); });
}

void on_terminate() {
  dump_captured_output();
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

std::size_t signal_slot(int signal) {
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    if (kFatalSignals[i] == signal) return i;
  }
  return 0;
}

void on_fatal_signal(int signal, siginfo_t* info, void*) {
  dump_captured_output();
  // Back to what was there before. A fault happens again when this handler
  // returns, with its real details; a signal that was sent must be sent again.
  sigaction(signal, &g_previous_actions[signal_slot(signal)], nullptr);
  if (info == nullptr || info->si_code <= 0) raise(signal);
}

}  // namespace

FatalHook::FatalHook() {
  g_dumped = false;
  g_previous_terminate = std::set_terminate(on_terminate);
  struct sigaction action {};
  action.sa_sigaction = on_fatal_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    sigaction(kFatalSignals[i], &action, &g_previous_actions[i]);
  }
}

FatalHook::~FatalHook() {
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    sigaction(kFatalSignals[i], &g_previous_actions[i], nullptr);
  }
  std::set_terminate(g_previous_terminate);
}

}  // namespace runner
