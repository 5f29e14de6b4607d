/*
 * Reports a fatal setting on standard error, flushed first, then ends the process through
 * std::exit.
 */
#include "tests/golden_live/suite_stop.hpp"

#include <cstdio>
#include <cstdlib>  // std::exit

namespace golden_live {

void stop_suite(const std::string& message) {
  const std::string line = "error: " + message + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  std::exit(kStoppedStatus);
}

}  // namespace golden_live
