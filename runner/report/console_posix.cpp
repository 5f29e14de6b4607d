/*
 * Offers no attribute console, and asks isatty about the real output even while a capture is
 * installed.
 */
#include <unistd.h>  // isatty

#include <cstdio>

#include "runner/os/standard_streams.hpp"
#include "runner/report/console.hpp"

namespace runner {

std::unique_ptr<AttributeConsole> standard_output_console() {
  return nullptr;
}

bool standard_output_is_terminal() {
  return isatty(fileno(real_stdout())) == 1;
}

}  // namespace runner
