#include "runner/os/report_stream_gate.hpp"

#include <atomic>
#include <chrono>
#include <thread>

namespace runner {
namespace {

// Sequentially consistent on both sides: a writer counts itself, then reads
// the state; the crashing thread sets the state, then reads the count. One
// of the two always sees the other.
constinit std::atomic<StreamsAfterCrash> g_state{StreamsAfterCrash::open};
constinit std::atomic<int> g_writes{0};

}  // namespace

void set_streams_after_crash(StreamsAfterCrash state) noexcept {
  g_state.store(state);
}

bool report_writes_under_way() noexcept {
  return g_writes.load() > 0;
}

ReportStreamWrite::ReportStreamWrite() {
  for (;;) {
    g_writes.fetch_add(1);
    const StreamsAfterCrash state = g_state.load();
    if (state == StreamsAfterCrash::open) {
      allowed_ = true;
      return;
    }
    g_writes.fetch_sub(1);
    if (state == StreamsAfterCrash::closed) return;
    // Held: the crashing thread opens or closes them within moments.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

ReportStreamWrite::~ReportStreamWrite() {
  if (allowed_) g_writes.fetch_sub(1);
}

}  // namespace runner
