#include <windows.h>

#include "child_process/orphans.hpp"

namespace child_process {

// Windows has no subreaper, and needs none: every process a child starts
// joins the child's job object, which ends them all when the child's run is
// over (child.hpp).
std::error_code become_subreaper() {
  return {ERROR_NOT_SUPPORTED, std::system_category()};
}

// Nothing can have been adopted, see `become_subreaper`.
void end_every_child() {}

}  // namespace child_process
