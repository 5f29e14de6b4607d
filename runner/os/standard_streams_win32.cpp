/*
 * Switches stdout and stderr to binary mode; closed pipes need no set-up here.
 */
#include <fcntl.h>  // _O_BINARY
#include <io.h>     // _setmode

#include <cstdio>

#include "runner/os/standard_streams.hpp"

namespace runner {

void write_standard_streams_as_bytes() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

void treat_closed_pipes_as_write_errors() {}

}  // namespace runner
