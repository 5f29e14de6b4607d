#include "runner/exec/interruption.hpp"

#include <atomic>

#include "runner/cancellation.hpp"

namespace runner {
namespace {

std::atomic<int> g_received{0};
// When the first interruption came (monotonic nanoseconds); 0 until it is noted.
std::atomic<std::int64_t> g_first_at{0};
static_assert(std::atomic<int>::is_always_lock_free &&
              std::atomic<std::int64_t>::is_always_lock_free);

}  // namespace

int InterruptionHandlers::received() {
  return g_received.load();
}

namespace detail {

Reaction note_interruption(int interruption, std::int64_t now) {
  int none = 0;
  if (g_received.compare_exchange_strong(none, interruption)) {
    g_first_at.store(now);
    // Made before the handlers were installed: nothing is created here.
    run_cancellation().cancel();
    return Reaction::interrupt_run;
  }
  // Another one during the clean-up. Within the first second it is the same
  // request again (a terminal sends Ctrl-C to the whole group, and wrappers
  // such as `timeout` pass it on as well): the clean-up goes on.
  const std::int64_t first = g_first_at.load();
  if (first != 0 && now - first >= kRepeatEndsAtOnceAfter.count()) return Reaction::end_at_once;
  return Reaction::same_request;
}

}  // namespace detail
}  // namespace runner
