/*
 * Runs a callback on a thread with a given stack size and brings its exception back to the caller.
 * run_on_stack keeps a Call in its own frame, lends it to call_body and joins before reading it,
 * so the Call and the callback outlive the thread.
 */
#include <pthread.h>

#include <exception>
#include <system_error>

#include "test_support/stack_thread.hpp"

namespace test_support {
namespace {

struct Call {
  const std::function<void()>* body;
  std::exception_ptr failure;
};

void* call_body(void* raw) {
  Call& call = *static_cast<Call*>(raw);
  try {
    (*call.body)();
  } catch (...) {
    // Held for the caller, because an exception leaving the start function would terminate the
    // process.
    call.failure = std::current_exception();
  }
  return nullptr;
}

// A thread's attributes, destroyed on every way out.
class ThreadAttributes {
 public:
  ThreadAttributes() { ::pthread_attr_init(&attributes_); }
  ~ThreadAttributes() { ::pthread_attr_destroy(&attributes_); }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  pthread_attr_t* get() { return &attributes_; }

 private:
  pthread_attr_t attributes_;
};

}  // namespace

void run_on_stack(std::size_t stack_bytes, const std::function<void()>& body) {
  ThreadAttributes attributes;
  // The pthread functions return the error number instead of setting errno. A size below
  // PTHREAD_STACK_MIN is refused and so throws here.
  if (const int error = ::pthread_attr_setstacksize(attributes.get(), stack_bytes))
    throw std::system_error(error, std::system_category(), "cannot set the stack size");
  Call call{&body, nullptr};
  pthread_t thread{};
  if (const int error = ::pthread_create(&thread, attributes.get(), &call_body, &call))
    throw std::system_error(error, std::system_category(), "cannot start a thread");
  ::pthread_join(thread, nullptr);
  if (call.failure) std::rethrow_exception(call.failure);
}

}  // namespace test_support
