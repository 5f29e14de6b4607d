#include "runner/os/standard_streams.hpp"

namespace runner {

// Constant-initialised, so that a signal handler may read it at any time.
constinit detail::SavedStreams detail::g_saved_streams;

std::FILE* real_stdout() {
  std::FILE* saved = detail::g_saved_streams.out.load();
  return saved != nullptr ? saved : stdout;
}

std::FILE* real_stderr() {
  std::FILE* saved = detail::g_saved_streams.err.load();
  return saved != nullptr ? saved : stderr;
}

}  // namespace runner
