#include <signal.h>     // kill
#include <sys/prctl.h>  // prctl, PR_SET_CHILD_SUBREAPER
#include <sys/wait.h>   // waitpid

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "child_process/child.hpp"  // any_child_started
#include "child_process/orphans.hpp"
#include "child_process/own_children_linux.hpp"

namespace child_process {
namespace {

std::vector<pid_t> own_children() {
  if (auto listed = detail::children_from_thread_lists()) return std::move(*listed);
  return detail::children_from_process_table();
}

void reap_the_ended() {
  int status = 0;
  while (::waitpid(-1, &status, WNOHANG) > 0) {
  }
}

}  // namespace

std::error_code become_subreaper() {
  if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) return {errno, std::system_category()};
  return {};
}

void end_every_child() {
  if (!any_child_started()) return;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // Each round kills the children; what they leave comes to this process in
  // turn and is killed in the next.
  while (std::chrono::steady_clock::now() < give_up) {
    reap_the_ended();
    const std::vector<pid_t> children = own_children();
    if (children.empty()) return;
    for (const pid_t child : children) ::kill(child, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  reap_the_ended();
}

}  // namespace child_process
