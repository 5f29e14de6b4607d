#pragma once
/// The thread a case runs on: named after the case, with the stack size the
/// runner chose. The run loop starts one per case; on it the case is called
/// (case_call.hpp). The platform's part (case_thread_posix.cpp,
/// case_thread_win32.cpp) makes, names, joins and detaches the thread; on
/// POSIX, where the executable allows it, a thread whose case was joined
/// serves a later case, renamed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <system_error>

#include "runner/settings.hpp"

namespace runner {

/// The least stack a case thread gets, whatever the setting asks: room for
/// the runner's own frames around the case (capture, failure report,
/// backtrace) with the case's own on top. Large buffers never live on a
/// case thread's stack.
inline constexpr std::size_t kMinCaseStack = 64 * 1024;

/// Stack size of case threads: the stack-size setting in `settings`, in
/// bytes, when it is a whole number, raised to `kMinCaseStack`, else 2 MiB.
std::size_t case_stack_size(const Settings& settings);

/// What a new thread is asked to be and to do.
struct ThreadRequest {
  std::string_view name;   // the OS name (POSIX cuts it to 15 bytes)
  std::size_t stack_size;  // bytes
  // The thread's whole work; answers true when the body ended abnormally.
  bool (*entry)(void* argument);
  void* argument;
};

/// A running thread as the platform knows it.
struct OsThread;
struct OsThreadDeleter {
  void operator()(OsThread* thread) const;
};
using OsThreadPtr = std::unique_ptr<OsThread, OsThreadDeleter>;

/// The platform's thread creation: starts `request.entry(request.argument)`
/// on a new named thread, or answers null with `error` set.
OsThreadPtr create_os_thread(const ThreadRequest& request, std::error_code& error);

/// The thread creation the runner uses, replaceable so that a test can make
/// it refuse or change what the thread does.
using ThreadCreate = OsThreadPtr (*)(const ThreadRequest&, std::error_code&);

/// Whether a refused thread was refused because a thread limit is reached
/// (the would-block kind of error), so the case may run elsewhere.
bool refused_at_thread_limit(const std::error_code& error);

class CaseThread {
 public:
  /// Starts `body` on a new thread named `name`. When the platform refuses
  /// the thread, sets `error` to its error and answers no thread.
  static CaseThread spawn(std::string_view name, std::size_t stack_size, std::function<void()> body,
                          std::error_code& error, ThreadCreate create = create_os_thread);

  /// No thread.
  CaseThread() = default;

  CaseThread(CaseThread&& other) noexcept = default;
  CaseThread& operator=(CaseThread&& other) noexcept;
  /// A thread neither joined nor detached is detached.
  ~CaseThread();

  /// Waits for the thread to end; true when its body ended abnormally (an
  /// exception left it).
  bool join();
  /// Lets the thread run on alone; it ends with the process.
  void detach();
  /// The platform's handle of the thread (a `pthread_t`, a `HANDLE`), for
  /// taking its stack (thread_stack.hpp); valid until it is joined or
  /// detached.
  std::uintptr_t native_handle() const;

 private:
  explicit CaseThread(OsThreadPtr thread) : thread_(std::move(thread)) {}

  OsThreadPtr thread_;  // null once joined or detached
};

namespace detail {
/// Whether a joined case's thread may wait for a later case instead of
/// ending (`runner::reuse_case_threads`); POSIX only, off by default.
void set_case_thread_reuse(bool reuse);

/// The platform's parts of `CaseThread::join` and `detach`. Joining a
/// thread that cannot be joined ends the process: the runner lost track of
/// its threads.
bool join_os_thread(OsThread& thread);
void detach_os_thread(OsThread& thread);
std::uintptr_t native_os_thread(const OsThread& thread);
}  // namespace detail

}  // namespace runner
