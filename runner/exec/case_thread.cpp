#include "runner/exec/case_thread.hpp"

#include <algorithm>
#include <charconv>
#include <utility>  // std::exchange

#include "runner/exec/forced_unwind.hpp"
#include "runner/runner_main.hpp"

namespace runner {
namespace {

constexpr std::size_t kDefaultStack = 2 * 1024 * 1024;

// The new thread's work; owned by the thread once it runs. The thread
// library's forced unwinding (pthread_exit, cancellation) has no exception
// object, which UndefinedBehaviorSanitizer takes for a catch clause bound to
// a null reference.
__attribute__((no_sanitize("undefined"))) bool run_body(void* raw) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(raw));
  try {
    (*body)();
  } catch (ForcedUnwind&) {
    throw;  // thread cancellation must go on unwinding
  } catch (...) {
    return true;
  }
  return false;
}

}  // namespace

void reuse_case_threads() {
  detail::set_case_thread_reuse(true);
}

std::size_t case_stack_size(const Settings& settings) {
  const EnvSetting setting = settings.read(kMinStackSetting);
  std::size_t bytes = 0;
  if (setting.is_present()) {
    const char* first = setting.value.data();
    const char* last = first + setting.value.size();
    const auto [end, error] = std::from_chars(first, last, bytes);
    if (error == std::errc() && end == last) return std::max(bytes, kMinCaseStack);
  }
  return kDefaultStack;
}

CaseThread CaseThread::spawn(std::string_view name, std::size_t stack_size,
                             std::function<void()> body, std::error_code& error,
                             ThreadCreate create) {
  error.clear();
  auto owned = std::make_unique<std::function<void()>>(std::move(body));
  OsThreadPtr thread = create({name, stack_size, run_body, owned.get()}, error);
  if (!thread) {
    if (!error) error = std::make_error_code(std::errc::resource_unavailable_try_again);
    return {};
  }
  owned.release();  // the thread owns it now
  return CaseThread(std::move(thread));
}

CaseThread& CaseThread::operator=(CaseThread&& other) noexcept {
  if (this != &other) {
    if (thread_) detach();
    thread_ = std::move(other.thread_);
  }
  return *this;
}

CaseThread::~CaseThread() {
  if (thread_) detach();
}

bool CaseThread::join() {
  const OsThreadPtr thread = std::exchange(thread_, nullptr);
  return detail::join_os_thread(*thread);
}

std::uintptr_t CaseThread::native_handle() const {
  return detail::native_os_thread(*thread_);
}

void CaseThread::detach() {
  const OsThreadPtr thread = std::exchange(thread_, nullptr);
  detail::detach_os_thread(*thread);
}

}  // namespace runner
