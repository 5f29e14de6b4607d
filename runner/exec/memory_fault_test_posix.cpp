// A sent SIGSEGV: the hook must send it again once the output is out.

#include <csignal>
#include <cstdlib>

#include "runner/exec/memory_fault_test.hpp"

namespace runner::testing {

// The default action of a signal writes nothing.
void end_faults_quietly() {}

void die_of_memory_fault() {
  std::raise(SIGSEGV);
  std::_Exit(3);  // not reached: the default action ends the process
}

}  // namespace runner::testing
