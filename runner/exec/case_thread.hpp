#pragma once
/// The thread a case runs on: named after the case, with the stack size the
/// runner chose, its stack reused from a pool of finished threads' stacks.
/// The run loop starts one per case; on it the case is called
/// (case_call.hpp).

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <string_view>
#include <system_error>

#include "runner/settings.hpp"

namespace runner {

/// The platform's thread creation, replaceable so that a test can make it
/// refuse.
using ThreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

/// The least stack a case thread gets, whatever the setting asks: room for
/// the runner's own frames around the case (capture, failure report,
/// backtrace) with the case's own on top. Large buffers never live on a
/// case thread's stack.
inline constexpr std::size_t kMinCaseStack = 64 * 1024;

/// Stack size of case threads: the stack-size setting in `settings`, in
/// bytes, when it is a whole number, raised to `kMinCaseStack`, else 2 MiB.
std::size_t case_stack_size(const Settings& settings);

class CaseThread {
 public:
  /// Starts `body` on a new thread whose OS name is `name` cut to 15 bytes.
  /// When the platform refuses the thread, sets `error` to its error and
  /// answers no thread. (`create` is the seam a test replaces.)
  static CaseThread spawn(std::string_view name, std::size_t stack_size, std::function<void()> body,
                          std::error_code& error, ThreadCreate create = pthread_create);

  /// No thread.
  CaseThread() = default;

  CaseThread(CaseThread&& other) noexcept;
  CaseThread& operator=(CaseThread&& other) noexcept;
  /// A thread neither joined nor detached is detached.
  ~CaseThread();

  /// Waits for the thread to end; true when its body ended abnormally (an
  /// exception left it).
  bool join();
  /// Lets the thread run on alone; it ends with the process.
  void detach();

 private:
  CaseThread(pthread_t handle, void* stack_base, std::size_t stack_size)
      : handle_(handle), joinable_(true), stack_base_(stack_base), stack_size_(stack_size) {}

  pthread_t handle_{};
  bool joinable_ = false;
  void* stack_base_ = nullptr;  // ours: handed back when the thread is joined
  std::size_t stack_size_ = 0;
};

}  // namespace runner
