/*
 * Runs a callable on a new thread with a chosen stack size and blocks until it ends, so the Call
 * on the caller's stack outlives its use by the thread. An exception from the callable is rethrown
 * in the caller.
 */
#include <windows.h>

#include <exception>
#include <system_error>

#include "child_process/unique_handle.hpp"
#include "test_support/stack_thread.hpp"

namespace test_support {
namespace {

struct Call {
  const std::function<void()>* body;
  std::exception_ptr failure;
};

DWORD WINAPI call_body(void* raw) {
  Call& call = *static_cast<Call*>(raw);
  try {
    (*call.body)();
  } catch (...) {
    // An exception must not leave a thread's entry function, so it is kept for the waiting caller.
    call.failure = std::current_exception();
  }
  return 0;
}

}  // namespace

void run_on_stack(std::size_t stack_bytes, const std::function<void()>& body) {
  Call call{&body, nullptr};
  // The size is what the thread may grow to, not only what it commits at once.
  const child_process::UniqueHandle thread(::CreateThread(
      nullptr, stack_bytes, &call_body, &call, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (!thread.valid()) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                            "cannot start a thread");
  }
  ::WaitForSingleObject(thread.get(), INFINITE);
  if (call.failure) std::rethrow_exception(call.failure);
}

}  // namespace test_support
