/*
 * Sets up the standard streams on POSIX, where only SIGPIPE needs handling.
 */
#include <csignal>  // std::signal

#include "runner/os/standard_streams.hpp"

namespace runner {

void write_standard_streams_as_bytes() {}

void treat_closed_pipes_as_write_errors() {
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace runner
