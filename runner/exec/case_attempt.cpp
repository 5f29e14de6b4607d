#include "runner/exec/case_attempt.hpp"

#include "runner/case.hpp"

namespace runner {
namespace {

// 1 on every thread until a case's call says otherwise.
thread_local std::size_t t_attempt = 1;

}  // namespace

std::size_t current_attempt() {
  return t_attempt;
}

CaseAttemptScope::CaseAttemptScope(std::size_t attempt) : previous_(t_attempt) {
  t_attempt = attempt;
}

CaseAttemptScope::~CaseAttemptScope() {
  t_attempt = previous_;
}

}  // namespace runner
