#pragma once
/// A channel of values from many sending threads to one receiving thread:
/// case threads send their completed cases (report/completed_case.hpp)
/// through it to the run loop.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace runner {

template <class T>
class Channel {
 public:
  /// Queues `value` and wakes the receiver. Never blocks for long.
  void send(T value) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(value));
    }
    ready_.notify_one();
  }

  /// Waits for the next value, however long that takes.
  T receive() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !queue_.empty(); });
    return pop_front();
  }

  /// Waits for the next value until `deadline`; empty when it passed first.
  template <class Clock, class Duration>
  std::optional<T> receive_until(std::chrono::time_point<Clock, Duration> deadline) {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_until(lock, deadline, [&] { return !queue_.empty(); })) return std::nullopt;
    return pop_front();
  }

 private:
  T pop_front() {
    T value = std::move(queue_.front());
    queue_.pop_front();
    return value;
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<T> queue_;
};

}  // namespace runner
