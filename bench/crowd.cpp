#include "bench/crowd.hpp"

#include <unistd.h>  // read

#include <cerrno>

#include "bench/bare_runs.hpp"

namespace bench {

IdleCrowd::IdleCrowd(const std::string& program, long count) {
  std::error_code error;
  crowd_ = child_process::start_child({.program = program,
                                       .args = {std::to_string(count)},
                                       .environment = child_process::inherited_environment(),
                                       .errors = child_process::Stream::inherit()},
                                      error);
  if (error) die("cannot start " + program + ": " + error.message());
  // Its one line comes once every process is there.
  const child_process::UniqueHandle line = crowd_.take_output();
  std::string said;
  char buffer[64];
  for (;;) {
    const ssize_t got = ::read(line.get(), buffer, sizeof buffer);
    if (got > 0) said.append(buffer, static_cast<std::size_t>(got));
    if (got == 0 || (got < 0 && errno != EINTR) || said.ends_with('\n')) break;
  }
  if (said != "ready\n") die("the crowd of " + std::to_string(count) + " is not there: " + said);
}

// Asked to end (SIGTERM), it kills and reaps its sleepers before it exits.
IdleCrowd::~IdleCrowd() {
  crowd_.end_group();
  crowd_.reap();
}

}  // namespace bench
