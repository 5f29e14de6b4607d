#pragma once
/// Which attempt of its case a case thread runs (`current_attempt()` in
/// runner/case.hpp): the call of a case sets it for the thread while the
/// case's entry runs.

#include <cstddef>

namespace runner {

/// While alive, `current_attempt()` on the calling thread answers `attempt`.
class CaseAttemptScope {
 public:
  explicit CaseAttemptScope(std::size_t attempt);
  ~CaseAttemptScope();
  CaseAttemptScope(const CaseAttemptScope&) = delete;
  CaseAttemptScope& operator=(const CaseAttemptScope&) = delete;

 private:
  std::size_t previous_;
};

}  // namespace runner
