/*
 * Keeps two separately buffered stdio streams in order by flushing standard output before writing
 * to standard error.
 */
#include "runner/uncaptured_output.hpp"

#include <cstdio>

#include "runner/os/standard_streams.hpp"

namespace runner {

void write_uncaptured_stderr(std::string_view text) {
  std::fflush(real_stdout());
  std::fwrite(text.data(), 1, text.size(), real_stderr());
  std::fflush(real_stderr());
}

}  // namespace runner
