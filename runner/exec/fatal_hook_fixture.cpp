// A program that dies the way a case might, for the fatal-hook tests: a case
// thread with captured output aborts, terminates, or faults (SIGSEGV).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "runner/exec/capture.hpp"
#include "runner/exec/fatal_hook.hpp"
#include "runner/exec/memory_fault_test.hpp"
#include "runner/os/standard_streams.hpp"

namespace {

[[noreturn]] void die(const char* how) {
  if (std::strcmp(how, "abort") == 0) std::abort();
  if (std::strcmp(how, "terminate") == 0) std::terminate();
  if (std::strcmp(how, "segv") == 0) runner::testing::die_of_memory_fault();
  std::fprintf(stderr, "unknown way to die: %s\n", how);
  std::_Exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  runner::write_standard_streams_as_bytes();  // as the runner does
  runner::testing::end_faults_quietly();
  runner::CaptureInstallation capture;
  runner::FatalHook hook;
  std::printf("runner line\n");
  std::fflush(stdout);
  std::thread([how = argv[1]] {
    runner::CaptureBuffer buffer;
    runner::ThreadCapture thread_capture(buffer);
    std::printf("printed before dying\n");
    std::cout << "and through cout\n";
    die(how);
  }).join();
  return 0;
}
