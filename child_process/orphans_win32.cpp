#include "child_process/orphans.hpp"

namespace child_process {

// Windows has no subreaper, and needs none: every process a child starts
// joins the child's job object, which ends them all when the child's run is
// over (child.hpp).
bool become_subreaper() {
  return false;
}

// Nothing can have been adopted, see `become_subreaper`.
void end_every_child() {}

}  // namespace child_process
