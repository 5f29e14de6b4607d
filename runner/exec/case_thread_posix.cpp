// Case threads on POSIX: pthreads on stacks the runner maps itself and reuses.

#include <limits.h>  // PTHREAD_STACK_MIN
#include <pthread.h>
#include <sys/mman.h>  // mmap
#include <unistd.h>    // sysconf

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>  // std::abort
#include <cstring>  // std::strerror
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runner/exec/case_thread.hpp"

namespace runner {

struct OsThread {
  pthread_t handle{};
  void* stack_base = nullptr;  // ours: handed back when the thread is joined
  std::size_t stack_size = 0;
};

void OsThreadDeleter::operator()(OsThread* thread) const {
  delete thread;
}

namespace {

constexpr std::size_t kOsNameBytes = 15;

// What the new thread needs; owned by the thread once it runs.
struct ThreadStart {
  std::string os_name;
  bool (*entry)(void*);
  void* argument;
};

// A distinct address that marks an abnormal end in the thread's exit value.
char g_abnormal_marker;

void* thread_main(void* raw) {
  const std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw));
  pthread_setname_np(pthread_self(), start->os_name.c_str());
  return start->entry(start->argument) ? &g_abnormal_marker : nullptr;
}

// Case threads one after another would each fault in fresh stack pages (the
// platform returns a finished thread's stack pages to the system); the
// runner hands joined threads' stacks to the next case instead.
class StackPool {
 public:
  struct Stack {
    void* base = nullptr;  // lowest usable address, above the guard page
    std::size_t size = 0;
  };

  static StackPool& instance() {
    static StackPool* pool = new StackPool;  // never destroyed: detached threads may outlive main
    return *pool;
  }

  std::optional<Stack> acquire(std::size_t size) {
    {
      std::lock_guard lock(mutex_);
      for (std::size_t i = 0; i < free_.size(); ++i) {
        if (free_[i].size == size) {
          const Stack stack = free_[i];
          free_[i] = free_.back();
          free_.pop_back();
          return stack;
        }
      }
    }
    const std::size_t guard = page_size();
    void* mapping = mmap(nullptr, size + guard, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED) return std::nullopt;
    // Stacks grow down onto the guard; a stack without one would let an
    // overflow write over other memory unseen, so it is not handed out.
    if (mprotect(mapping, guard, PROT_NONE) != 0) {
      munmap(mapping, size + guard);
      return std::nullopt;
    }
    return Stack{static_cast<char*>(mapping) + guard, size};
  }

  void release(const Stack& stack) {
    std::lock_guard lock(mutex_);
    if (free_.size() < kKept) {
      free_.push_back(stack);
      return;
    }
    const std::size_t guard = page_size();
    munmap(static_cast<char*>(stack.base) - guard, stack.size + guard);
  }

  static std::size_t page_size() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

 private:
  static constexpr std::size_t kKept = 16;
  std::mutex mutex_;
  std::vector<Stack> free_;
};

std::size_t usable_stack_size(std::size_t requested) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t size = std::max<std::size_t>(requested, PTHREAD_STACK_MIN);
  return (size + page - 1) / page * page;
}

}  // namespace

OsThreadPtr create_os_thread(const ThreadRequest& request, std::error_code& error) {
  error.clear();
  auto start = std::make_unique<ThreadStart>(ThreadStart{
      std::string(request.name.substr(0, kOsNameBytes)), request.entry, request.argument});
  const auto stack = StackPool::instance().acquire(usable_stack_size(request.stack_size));
  if (!stack) {
    error = std::error_code(EAGAIN, std::system_category());
    return nullptr;
  }
  pthread_attr_t attributes;
  int rc = pthread_attr_init(&attributes);
  pthread_t handle{};
  if (rc == 0) {
    rc = pthread_attr_setstack(&attributes, stack->base, stack->size);
    if (rc == 0) rc = pthread_create(&handle, &attributes, thread_main, start.get());
    pthread_attr_destroy(&attributes);
  }
  if (rc != 0) {
    StackPool::instance().release(*stack);
    error = std::error_code(rc, std::system_category());
    return nullptr;
  }
  start.release();  // the thread owns it now
  return OsThreadPtr(new OsThread{handle, stack->base, stack->size});
}

bool refused_at_thread_limit(const std::error_code& error) {
  return error.value() == EAGAIN;
}

namespace detail {

bool join_os_thread(OsThread& thread) {
  void* result = nullptr;
  if (const int error = pthread_join(thread.handle, &result); error != 0) {
    // Only a handle that is no joinable thread fails here: the runner lost
    // track of its threads, and nothing it reports from now on can be trusted.
    std::fprintf(stderr, "runner: joining a case thread failed: %s\n", std::strerror(error));
    std::abort();
  }
  // The thread is gone: its stack serves the next case.
  StackPool::instance().release({thread.stack_base, thread.stack_size});
  return result != nullptr;
}

std::uintptr_t native_os_thread(const OsThread& thread) {
  return static_cast<std::uintptr_t>(thread.handle);
}

void detach_os_thread(OsThread& thread) {
  // The stack stays with the thread, which may run until the process ends.
  pthread_detach(thread.handle);
}

}  // namespace detail
}  // namespace runner
