// The ready entry of runner::main: runs the cases the executable registered.

#include "runner/case.hpp"
#include "runner/runner_main.hpp"

int main(int argc, char** argv) {
  runner::runner_main({argv, argv + argc}, runner::registered_cases());
  return 0;  // runner_main returns only when the run succeeded
}
