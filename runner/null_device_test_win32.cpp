/*
 * Gives tests the Windows device name that discards what is written.
 */
#include "runner/null_device_test.hpp"

namespace runner::test {

const char* null_device() {
  return "NUL";
}

}  // namespace runner::test
