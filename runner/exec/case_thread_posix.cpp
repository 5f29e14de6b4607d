// Case threads on POSIX: pthreads on stacks the runner maps itself, each
// serving one case after another.

#include <limits.h>  // PTHREAD_STACK_MIN
#include <pthread.h>
#include <sys/mman.h>  // mmap
#include <unistd.h>    // sysconf

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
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

// Each case gets a new thread, joined before the next starts, unless the
// executable allowed reuse (runner::reuse_case_threads): then a case thread
// serves one case after another, since starting a thread and joining it
// cost more than what the runner itself does for a case. The thread a
// finished case ran on waits, named and stacked as before, for the next
// case the runner starts; one whose case was abandoned (detached) ends when
// that case returns, and one that a case ended (the thread cancelled or
// exiting inside it) is joined.
namespace detail {
class Worker;
}

struct OsThread {
  std::shared_ptr<detail::Worker> worker;
};

void OsThreadDeleter::operator()(OsThread* thread) const {
  delete thread;
}

namespace detail {

constexpr std::size_t kOsNameBytes = 15;

// Case threads one after another would each fault in fresh stack pages (the
// platform returns a finished thread's stack pages to the system); the
// runner hands ended threads' stacks to the next thread instead.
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

// One thread and the case it runs; shared by the thread, the runner's
// handle of the case and the idle list.
class Worker {
 public:
  explicit Worker(StackPool::Stack stack) : stack_(stack) {}

  StackPool::Stack stack() const { return stack_; }
  pthread_t handle() const { return handle_; }
  void set_handle(pthread_t handle) { handle_ = handle; }

  // Hands the thread its next case.
  void assign(const ThreadRequest& request) {
    {
      const std::lock_guard lock(mutex_);
      os_name_.assign(request.name.substr(0, kOsNameBytes));
      entry_ = request.entry;
      argument_ = request.argument;
      has_case_ = true;
      case_done_ = false;
    }
    changed_.notify_all();
  }

  // The thread's whole life: case after case until it is told to end or a
  // case ends it.
  static void* serve(const std::shared_ptr<Worker>& self) {
    for (;;) {
      bool (*entry)(void*) = nullptr;
      void* argument = nullptr;
      {
        std::unique_lock lock(self->mutex_);
        self->changed_.wait(lock,
                            [&] { return self->has_case_ || self->retired_ || self->finishing_; });
        if (!self->has_case_) {
          // Abandoned between cases, nobody joins it; else it is joined.
          if (self->retired_) pthread_detach(pthread_self());
          return nullptr;
        }
        self->has_case_ = false;
        entry = self->entry_;
        argument = self->argument_;
        pthread_setname_np(pthread_self(), self->os_name_.c_str());
      }
      CaseEnd end(*self);
      end.abnormal = entry(argument);
      end.returned = true;
    }
  }

  // Waits for the case to end; true when it ended abnormally. Whether the
  // thread ended with it: `ended()`.
  bool wait_for_case() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return case_done_; });
    return abnormal_;
  }

  bool ended() {
    const std::lock_guard lock(mutex_);
    return ended_;
  }

  // The thread, done with its case, ends; its joiner waits for that.
  void finish() {
    {
      const std::lock_guard lock(mutex_);
      finishing_ = true;
    }
    changed_.notify_all();
  }

  // The case runs on alone: the thread ends once it returns, unjoined.
  void abandon() {
    bool detach_now = false;
    {
      const std::lock_guard lock(mutex_);
      retired_ = true;
      detach_now = ended_;  // it ended inside the case and nobody will join it
    }
    changed_.notify_all();
    if (detach_now) pthread_detach(handle_);
  }

 private:
  // Marks the case done when it returns, and when it ends the thread by
  // unwinding (cancelled, or exiting inside the case): then the thread ends
  // too, and is joined or detached by whoever comes last.
  struct CaseEnd {
    explicit CaseEnd(Worker& owner) : worker(owner) {}
    CaseEnd(const CaseEnd&) = delete;
    CaseEnd& operator=(const CaseEnd&) = delete;
    ~CaseEnd() {
      // The case's call lets only the thread library's own unwinding pass.
      const bool unwinding = !returned;
      bool detach_self = false;
      {
        const std::lock_guard lock(worker.mutex_);
        worker.case_done_ = true;
        worker.abnormal_ = unwinding || abnormal;
        if (unwinding) {
          worker.ended_ = true;
          detach_self = worker.retired_;
        }
      }
      worker.changed_.notify_all();
      if (detach_self) pthread_detach(pthread_self());
    }
    Worker& worker;
    bool abnormal = true;
    bool returned = false;
  };

  const StackPool::Stack stack_;
  pthread_t handle_{};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string os_name_;
  bool (*entry_)(void*) = nullptr;
  void* argument_ = nullptr;
  bool has_case_ = false;
  bool case_done_ = false;
  bool abnormal_ = false;
  bool ended_ = false;      // the thread ended inside its case
  bool retired_ = false;    // abandoned: end once the case returns
  bool finishing_ = false;  // to end now, joined
};

}  // namespace detail

namespace {

using detail::StackPool;
using detail::Worker;

std::atomic<bool> g_reuse{false};

// The threads waiting for a case, by stack size.
class IdleWorkers {
 public:
  static IdleWorkers& instance() {
    static const bool registered = [] {
      pthread_atfork(nullptr, nullptr, &forget_in_child);
      return true;
    }();
    (void)registered;
    IdleWorkers* idle = current_.load();
    if (idle == nullptr) {
      // Never destroyed: idle threads outlive main.
      auto* made = new IdleWorkers;
      if (current_.compare_exchange_strong(idle, made)) return *made;
      delete made;
    }
    return *idle;
  }

  std::shared_ptr<Worker> take(std::size_t stack_size) {
    const std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < idle_.size(); ++i) {
      if (idle_[i]->stack().size == stack_size) {
        std::shared_ptr<Worker> worker = std::move(idle_[i]);
        idle_[i] = std::move(idle_.back());
        idle_.pop_back();
        return worker;
      }
    }
    return nullptr;
  }

  // Keeps a thread whose case ended for the next; true when kept. Beyond
  // `kKept` the thread is let go.
  bool keep(std::shared_ptr<Worker> worker) {
    const std::lock_guard lock(mutex_);
    if (idle_.size() >= kKept) return false;
    idle_.push_back(std::move(worker));
    return true;
  }

 private:
  // A forked child has none of its parent's threads, and another thread
  // may have held the lock: the child starts an empty list of its own (the
  // old one stays, unreachable).
  static void forget_in_child() { current_.store(nullptr); }

  static constexpr std::size_t kKept = 16;
  static inline std::atomic<IdleWorkers*> current_{nullptr};
  std::mutex mutex_;
  std::vector<std::shared_ptr<Worker>> idle_;
};

void* thread_main(void* raw) {
  const std::unique_ptr<std::shared_ptr<Worker>> worker(static_cast<std::shared_ptr<Worker>*>(raw));
  return Worker::serve(*worker);
}

// A new thread, waiting for its first case; null with `error` set when the
// platform refuses it.
std::shared_ptr<Worker> start_worker(std::size_t stack_size, std::error_code& error) {
  const auto stack = StackPool::instance().acquire(stack_size);
  if (!stack) {
    error = std::error_code(EAGAIN, std::system_category());
    return nullptr;
  }
  auto worker = std::make_shared<Worker>(*stack);
  auto handed = std::make_unique<std::shared_ptr<Worker>>(worker);
  pthread_attr_t attributes;
  int rc = pthread_attr_init(&attributes);
  pthread_t handle{};
  if (rc == 0) {
    rc = pthread_attr_setstack(&attributes, stack->base, stack->size);
    if (rc == 0) rc = pthread_create(&handle, &attributes, thread_main, handed.get());
    pthread_attr_destroy(&attributes);
  }
  if (rc != 0) {
    StackPool::instance().release(*stack);
    error = std::error_code(rc, std::system_category());
    return nullptr;
  }
  handed.release();  // the thread owns it now
  worker->set_handle(handle);
  return worker;
}

// Waits for a thread that ended inside its case and frees its stack.
void join_ended(Worker& worker) {
  if (const int error = pthread_join(worker.handle(), nullptr); error != 0) {
    // Only a handle that is no joinable thread fails here: the runner lost
    // track of its threads, and nothing it reports from now on can be trusted.
    std::fprintf(stderr, "runner: joining a case thread failed: %s\n", std::strerror(error));
    std::abort();
  }
  StackPool::instance().release(worker.stack());
}

}  // namespace

OsThreadPtr create_os_thread(const ThreadRequest& request, std::error_code& error) {
  error.clear();
  const std::size_t stack_size = detail::usable_stack_size(request.stack_size);
  std::shared_ptr<Worker> worker;
  if (g_reuse.load(std::memory_order_relaxed)) worker = IdleWorkers::instance().take(stack_size);
  if (!worker) worker = start_worker(stack_size, error);
  if (!worker) return nullptr;
  worker->assign(request);
  return OsThreadPtr(new OsThread{std::move(worker)});
}

bool refused_at_thread_limit(const std::error_code& error) {
  return error.value() == EAGAIN;
}

namespace detail {

void set_case_thread_reuse(bool reuse) {
  g_reuse.store(reuse, std::memory_order_relaxed);
}

bool join_os_thread(OsThread& thread) {
  Worker& worker = *thread.worker;
  const bool abnormal = worker.wait_for_case();
  if (worker.ended()) {
    join_ended(worker);
  } else if (!g_reuse.load(std::memory_order_relaxed) ||
             !IdleWorkers::instance().keep(thread.worker)) {
    worker.finish();
    join_ended(worker);
  }
  return abnormal;
}

std::uintptr_t native_os_thread(const OsThread& thread) {
  return static_cast<std::uintptr_t>(thread.worker->handle());
}

void detach_os_thread(OsThread& thread) {
  // The stack stays with the thread, which may run until the process ends.
  thread.worker->abandon();
}

}  // namespace detail
}  // namespace runner
