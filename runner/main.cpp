// The ready entry of runner::main: runs the cases the executable registered.

#include "runner/case.hpp"
#include "runner/cli/process_arguments.hpp"
#include "runner/runner_main.hpp"

int main(int argc, char** argv) {
  runner::runner_main(runner::process_arguments(argc, argv), runner::registered_cases());
  return 0;  // runner_main returns only when the run succeeded
}
