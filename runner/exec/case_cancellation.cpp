/*
 * Lets code in a running case reach that case's own cancellation through a per-thread pointer,
 * falling back to the run's when no scope has set one.
 */
#include "runner/exec/case_cancellation.hpp"

namespace runner {
namespace {

thread_local CaseCancellation* t_case_cancellation = nullptr;

}  // namespace

Cancellation& CaseCancellation::get() {
  const std::lock_guard lock(mutex_);
  if (!made_) {
    made_.emplace();
    // A cancel that came before the switch was made left only the flag, so it is applied now.
    if (cancelled_ || run_cancellation().cancelled()) made_->cancel();
  }
  return *made_;
}

void CaseCancellation::cancel() {
  const std::lock_guard lock(mutex_);
  cancelled_ = true;
  if (made_) made_->cancel();
}

CaseCancellationScope::CaseCancellationScope(CaseCancellation* cancellation)
    : previous_(t_case_cancellation) {
  t_case_cancellation = cancellation;
}

CaseCancellationScope::~CaseCancellationScope() {
  t_case_cancellation = previous_;
}

Cancellation& case_cancellation() {
  if (t_case_cancellation == nullptr) return run_cancellation();
  return t_case_cancellation->get();
}

}  // namespace runner
