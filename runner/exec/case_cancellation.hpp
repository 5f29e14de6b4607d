#pragma once
/// The cancellation of one running case (`case_cancellation()` in
/// runner/cancellation.hpp), for runs where cases have a deadline: the run
/// loop cancels it when the case runs past its deadline or the run is
/// interrupted. Its wait handle is made only when the case first asks for
/// it, so a case that waits on nothing outside costs no handle.

#include <mutex>
#include <optional>

#include "runner/cancellation.hpp"

namespace runner {

class CaseCancellation {
 public:
  /// The case's switch, made at the first call; already cancelled when the
  /// case or the run was cancelled before.
  Cancellation& get();
  /// Cancels the case; any thread may call it, but no signal handler.
  void cancel();

 private:
  std::mutex mutex_;
  std::optional<Cancellation> made_;
  bool cancelled_ = false;
};

/// While alive, `case_cancellation()` on the calling thread answers
/// `cancellation`'s switch.
class CaseCancellationScope {
 public:
  explicit CaseCancellationScope(CaseCancellation* cancellation);
  ~CaseCancellationScope();
  CaseCancellationScope(const CaseCancellationScope&) = delete;
  CaseCancellationScope& operator=(const CaseCancellationScope&) = delete;

 private:
  CaseCancellation* previous_;
};

}  // namespace runner
