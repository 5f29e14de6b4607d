/*
 * Hands out the C library's own `stdout` stream as it stands.
 */
#include "runner/capture.hpp"

namespace runner {

std::FILE* real_stdout() { return stdout; }

}  // namespace runner
