#pragma once
// What the operating system says of the calling thread, for the case thread
// tests.

#include <cstddef>
#include <string>
#include <system_error>

#include "runner/exec/case_thread.hpp"

namespace runner::test {

/// The calling thread's name as the operating system keeps it.
std::string os_thread_name();

/// The size of the calling thread's stack (on Windows its reservation).
std::size_t os_thread_stack_size();

/// How the platform refuses a thread at a thread limit (the would-block kind).
[[nodiscard]] std::error_code thread_limit_refusal();

/// Another refusal, and the text a run stopped by it shows.
struct Refusal {
  std::error_code error;
  std::string text;
};
Refusal other_thread_refusal();

/// While it lives, a joined case thread may serve the next case, as after
/// `runner::reuse_case_threads()`.
class CaseThreadReuse {
 public:
  CaseThreadReuse() { detail::set_case_thread_reuse(true); }
  ~CaseThreadReuse() { detail::set_case_thread_reuse(false); }
  CaseThreadReuse(const CaseThreadReuse&) = delete;
  CaseThreadReuse& operator=(const CaseThreadReuse&) = delete;
};

}  // namespace runner::test
