#include "runner/run.hpp"

#include <cstdlib>
#include <iostream>

#include "runner/check.hpp"

namespace runner {

// Thin frame until the real runner lands: the cases one after another in
// registry order, a line each, and the failures' messages.
void runner_main(const std::vector<std::string>&, std::span<const CaseDescriptor> registry) {
  std::size_t failed = 0;
  for (const CaseDescriptor& descriptor : registry) {
    std::string message;
    try {
      CaseOutcome outcome = descriptor.run();
      if (!outcome.passed) message = outcome.message;
    } catch (const CheckFailure& failure) {
      message = failure.message();
    }
    std::cout << "test " << descriptor.name << " ... " << (message.empty() ? "ok" : "FAILED")
              << '\n';
    if (!message.empty()) {
      ++failed;
      std::cout << message << '\n';
    }
  }
  std::cout << (failed == 0 ? "test result: ok\n" : "test result: FAILED\n") << std::flush;
  if (failed != 0) std::exit(101);
}

namespace detail {
void report_check_failure(const CheckFailure&) {}
}  // namespace detail

}  // namespace runner
