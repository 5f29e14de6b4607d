/*
 * Reads the calling thread's name and stack size through pthreads and supplies fixed errno
 * refusals for tests to expect.
 */
#include <pthread.h>

#include <cerrno>

#include "runner/exec/thread_facts_test.hpp"

namespace runner::test {

std::string os_thread_name() {
  // Linux names fit in 16 bytes with their terminator; zeroed, the buffer reads as empty if the
  // call fails.
  char name[32] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

std::size_t os_thread_stack_size() {
  std::size_t stack = 0;
  pthread_attr_t attributes;
  pthread_getattr_np(pthread_self(), &attributes);
  pthread_attr_getstacksize(&attributes, &stack);
  pthread_attr_destroy(&attributes);
  return stack;
}

std::error_code thread_limit_refusal() {
  return {EAGAIN, std::system_category()};
}

Refusal other_thread_refusal() {
  return {{EPERM, std::system_category()}, "Operation not permitted (os error 1)"};
}

}  // namespace runner::test
