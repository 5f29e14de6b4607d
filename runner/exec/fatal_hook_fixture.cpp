// A program that dies the way a case might, for the fatal-hook tests: a case
// thread with captured output aborts, terminates, or gets SIGSEGV.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "runner/exec/capture.hpp"
#include "runner/exec/fatal_hook.hpp"
#include "runner/exec/process_streams.hpp"

namespace {

[[noreturn]] void die(const char* how) {
  if (std::strcmp(how, "abort") == 0) std::abort();
  if (std::strcmp(how, "terminate") == 0) std::terminate();
  if (std::strcmp(how, "segv") == 0) std::raise(SIGSEGV);
  std::fprintf(stderr, "unknown way to die: %s\n", how);
  std::_Exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  runner::write_standard_streams_as_bytes();  // as the runner does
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
