/*
 * Copies `argc` strings from `argv`, leaving out its terminating null pointer.
 */
#include "runner/cli/process_arguments.hpp"

namespace runner {

std::vector<std::string> process_arguments(int argc, char** argv) {
  return {argv, argv + argc};
}

}  // namespace runner
