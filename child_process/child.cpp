/*
 * Moves, replaces and ends a Child alike on every platform, leaving the system calls to kill_group
 * and reap; reaped_ tells whether there is still a process to end.
 */
#include "child_process/child.hpp"

#include <atomic>
#include <utility>

namespace child_process {
namespace {

std::atomic<bool> g_child_started{false};

}  // namespace

void Child::note_start() {
  g_child_started.store(true, std::memory_order_relaxed);
}

bool any_child_started() {
  return g_child_started.load(std::memory_order_relaxed);
}

// The source is left with reaped_ true, so its destructor ends nothing and the process has one
// owner.
Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      exit_handle_(std::move(other.exit_handle_)),
      tree_(std::move(other.tree_)),
      output_(std::move(other.output_)),
      errors_(std::move(other.errors_)),
      reaped_(std::exchange(other.reaped_, true)),
      status_(other.status_),
      peak_memory_kib_(other.peak_memory_kib_) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    Child gone(std::move(*this));  // ends the child held so far
    pid_ = std::exchange(other.pid_, -1);
    exit_handle_ = std::move(other.exit_handle_);
    tree_ = std::move(other.tree_);
    output_ = std::move(other.output_);
    errors_ = std::move(other.errors_);
    reaped_ = std::exchange(other.reaped_, true);
    status_ = other.status_;
    peak_memory_kib_ = other.peak_memory_kib_;
  }
  return *this;
}

Child::~Child() {
  if (reaped_) return;
  // The kill comes first: reap waits without a limit, and once it has set reaped_, kill_group does
  // nothing.
  kill_group();
  reap();
}

}  // namespace child_process
