/*
 * Recognises a pseudo-terminal's pipe from its name alone, so it needs no platform call.
 */
#include "runner/report/console.hpp"

namespace runner {

bool names_pseudo_terminal_pipe(std::string_view name) {
  if (!name.starts_with('\\')) return false;
  name.remove_prefix(1);
  return (name.starts_with("msys-") || name.starts_with("cygwin-")) &&
         name.find("-pty") != std::string_view::npos;
}

}  // namespace runner
