// A thread's stack taken by its own hand: a real-time signal of the
// runner's own interrupts it, and the handler copies its frames.

#include <pthread.h>
#include <signal.h>
#include <time.h>  // nanosleep

#include <array>
#include <atomic>
#include <cerrno>

#include "runner/exec/backtrace.hpp"
#include "runner/exec/thread_stack.hpp"

namespace runner {
namespace {

// Above the ones the C library keeps for itself; not one the runner's
// other signals use.
int sample_signal() {
  return SIGRTMIN + 7;
}

constexpr std::size_t kMaxSampledFrames = 128;
// The handler's own frame and the signal trampoline come before the frame
// the thread was interrupted in, where the context does not tell.
constexpr std::size_t kHandlerFrames = 2;

std::array<void*, kMaxSampledFrames> g_sampled_frames{};
std::atomic<std::size_t> g_sampled_count{0};
std::atomic<std::size_t> g_sampled_first{kHandlerFrames};
std::atomic<pthread_t> g_target{};
std::atomic<bool> g_answered{false};

void on_sample_signal(int, siginfo_t*, void* context) {
  const int saved_errno = errno;
  // A late answer to an earlier sample that gave up must not write into
  // this one's frames.
  if (pthread_equal(g_target.load(), pthread_self()) && !g_answered.load()) {
    const std::size_t count = capture_frames(g_sampled_frames);
    const std::size_t first =
        interrupted_frame(std::span<void* const>(g_sampled_frames.data(), count), context);
    g_sampled_first.store(first != 0 ? first : kHandlerFrames);
    g_sampled_count.store(count);
    g_answered.store(true);
  }
  errno = saved_errno;
}

}  // namespace

void prepare_stack_sampling() {
  prepare_stack_capture();
  struct sigaction action {};
  action.sa_sigaction = on_sample_signal;
  action.sa_flags = SA_RESTART | SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(sample_signal(), &action, nullptr);
}

std::vector<void*> sample_stack(std::uintptr_t thread) {
  const auto handle = static_cast<pthread_t>(thread);
  g_answered.store(true);  // closed while the target changes
  g_target.store(handle);
  g_sampled_count.store(0);
  g_answered.store(false);
  if (pthread_kill(handle, sample_signal()) != 0) return {};
  constexpr timespec kStep{0, 2'000'000};
  for (auto waited = std::chrono::milliseconds(0); !g_answered.load();
       waited += std::chrono::milliseconds(2)) {
    if (waited >= kStackSampleWait) {
      g_answered.store(true);  // the late answer is not taken
      return {};
    }
    nanosleep(&kStep, nullptr);
  }
  const std::size_t count = g_sampled_count.load();
  const std::size_t first = g_sampled_first.load();
  if (count <= first) return {};
  return std::vector<void*>(g_sampled_frames.begin() + first, g_sampled_frames.begin() + count);
}

}  // namespace runner
