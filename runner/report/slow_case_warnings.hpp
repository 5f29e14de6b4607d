#pragma once
/// When the run loop warns that a case runs long (several workers only): one
/// deadline per started case, kept in start order. The report writes the
/// warning.

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace runner {

class SlowCaseWarnings {
 public:
  using Clock = std::chrono::steady_clock;

  /// How long a case runs before the report announces it.
  static constexpr std::chrono::seconds kWarnAfter{60};

  explicit SlowCaseWarnings(Clock::duration warn_after = kWarnAfter) : warn_after_(warn_after) {}

  /// A case with position id `position` started at `start`.
  void case_started(std::size_t position, Clock::time_point start) {
    entries_.push_back({position, start + warn_after_});
  }

  /// The earliest pending deadline; empty when nothing is pending.
  std::optional<Clock::time_point> next_deadline() const {
    if (entries_.empty()) return std::nullopt;
    return entries_.front().deadline;
  }

  /// Removes every entry whose deadline is at or before `now` and answers the
  /// positions among them for which `still_running` holds: the cases to warn
  /// about. Each entry is answered at most once.
  template <class StillRunning>
  std::vector<std::size_t> take_expired(Clock::time_point now, StillRunning still_running) {
    std::vector<std::size_t> overdue;
    while (!entries_.empty() && entries_.front().deadline <= now) {
      if (still_running(entries_.front().position)) overdue.push_back(entries_.front().position);
      entries_.pop_front();
    }
    return overdue;
  }

 private:
  struct Entry {
    std::size_t position;
    Clock::time_point deadline;
  };
  // Deadlines are start + a fixed delay and cases start in order, so the
  // queue is sorted by deadline without any sorting.
  Clock::duration warn_after_;
  std::deque<Entry> entries_;
};

}  // namespace runner
