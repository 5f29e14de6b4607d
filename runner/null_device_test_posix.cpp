/*
 * Gives tests the POSIX path that discards what is written.
 */
#include "runner/null_device_test.hpp"

namespace runner::test {

const char* null_device() {
  return "/dev/null";
}

}  // namespace runner::test
