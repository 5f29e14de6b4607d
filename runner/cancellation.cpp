/*
 * Ties the switch's lifetime to the platform's handle functions and keeps the one switch shared by
 * the whole run.
 */
#include "runner/cancellation.hpp"

#include <cstdio>
#include <string>

#include "runner/check.hpp"  // os_error_text

namespace runner {

Cancellation::Cancellation(std::error_code& error) noexcept {
  open_handles(error);
}

Cancellation::Cancellation() noexcept {
  std::error_code unused;
  open_handles(unused);
}

Cancellation::~Cancellation() {
  close_handles();
}

void Cancellation::cancel() noexcept {
  // Only the first call sees false here, so repeated or concurrent calls wake the waits once.
  if (cancelled_.exchange(true)) return;
  wake();
}

Cancellation& run_cancellation() {
  // The initialiser runs once even when threads race here, so the warning cannot repeat.
  static Cancellation* const cancellation = [] {
    std::error_code error;
    auto* made = new Cancellation(error);  // outlives detached case threads
    if (error) {
      const std::string line =
          "warning: an interrupted run cannot wake the cases' waits: " + os_error_text(error) +
          "\n";
      std::fwrite(line.data(), 1, line.size(), stderr);
    }
    return made;
  }();
  return *cancellation;
}

}  // namespace runner
