// Cases that hang, crash or pass, for the tests of hung and crashed cases
// (case_ending_test.cpp): each test selects the cases it
// needs by name.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>  // std::getenv
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "runner/cancellation.hpp"
#include "runner/case.hpp"
#include "runner/check.hpp"
#include "runner/runner_main.hpp"

int main(int argc, char** argv) {
  runner::runner_main({argv, argv + argc}, runner::registered_cases());
  return 0;
}

namespace {

std::atomic<unsigned long> g_spins{0};
int* volatile g_nowhere = nullptr;

[[gnu::noinline]] void spin_in_a_named_function() {
  for (;;) g_spins.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

RUNNER_CASE(a_passes) {}

RUNNER_CASE(b_loops_forever) {
  std::cout << "started looping" << std::endl;
  spin_in_a_named_function();
}

RUNNER_CASE(c_passes_after_a_moment) {
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Waits for its cancellation, then leaves a mark in HUNG_FIXTURE_MARK and
// returns.
RUNNER_CASE(d_waits_for_its_cancellation) {
  const runner::Cancellation& cancellation = runner::case_cancellation();
  while (!cancellation.cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (const char* mark = std::getenv("HUNG_FIXTURE_MARK")) std::ofstream(mark) << "cancelled";
}

RUNNER_CASE(e_passes) {}

// Fails with more output than a pipe holds, which its report carries.
RUNNER_CASE(e_fails_with_much_output) {
  std::cout << std::string(256 * 1024, 'x') << std::endl;
  runner::fail("failed after much output");
}

// A real fault, which UndefinedBehaviorSanitizer would otherwise stop first.
__attribute__((noinline, no_sanitize("undefined"))) void write_through_a_null_pointer() {
  *g_nowhere = 1;
}

std::atomic<bool> g_crashing{false};

RUNNER_CASE(f_writes_through_a_null_pointer) {
  std::cout << "about to write through a null pointer" << std::endl;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  g_crashing = true;
  write_through_a_null_pointer();
}

// Passes as f_writes_through_a_null_pointer crashes: its result comes while
// the crashed thread takes the standard streams.
RUNNER_CASE(h_passes_as_another_crashes) {
  for (int waited = 0; !g_crashing && waited < 5000; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

RUNNER_CASE(g_runs_for_a_while) {
  std::this_thread::sleep_for(std::chrono::seconds(20));
}
