/*
 * Starts child processes and follows them all from one thread with a single poll loop. Each child
 * is watched through its exit handle and its open output pipes, and its slot is freed once all of
 * these are done. Results go straight into the caller's BareRun entries, and failures end the
 * whole process through `die`.
 */
#include "bench/bare_runs.hpp"

#include <poll.h>    // poll
#include <unistd.h>  // read

#include <cerrno>  // program_invocation_short_name
#include <cstdio>
#include <cstdlib>

namespace bench {
namespace {

struct Running {
  BareRun* run;
  child_process::Child child;
  child_process::UniqueHandle out;
  child_process::UniqueHandle err;
  bool exited = false;

  // Exit and end of output come in either order: a child may be reaped with bytes still in its
  // pipes, so all three must be over. A handle that is not valid counts as closed.
  bool finished() const { return exited && !out.valid() && !err.valid(); }
};

Running start(BareRun& run) {
  std::error_code error;
  child_process::Child child = child_process::start_child(run.spec, error);
  if (error) die("cannot start " + run.spec.program + ": " + error.message());
  if (child.exit_handle() == child_process::kNoHandle)
    die("no process descriptor for " + run.spec.program);
  child_process::UniqueHandle out = child.take_output();
  child_process::UniqueHandle err = child.take_errors();
  return {&run, std::move(child), std::move(out), std::move(err)};
}

void reap(Running& running) {
  BareRun& run = *running.run;
  run.wait_status = running.child.reap();
  run.peak_memory_kib = running.child.peak_memory_kib();
  if (run.must_pass && child_process::exit_code(run.wait_status) != 0)
    die("a run ended with status " + std::to_string(run.wait_status));
  running.exited = true;
}

void read_some(Running& running, child_process::UniqueHandle& fd, char* buffer, std::size_t size) {
  const ssize_t count = ::read(fd.get(), buffer, size);
  // Told apart by address: standard error is read too, so that the child cannot block on a full
  // pipe, but its bytes are dropped.
  if (count > 0 && &fd == &running.out) {
    running.run->output_bytes += static_cast<unsigned long long>(count);
    if (running.run->output) running.run->output->append(buffer, static_cast<std::size_t>(count));
  }
  // Zero bytes is end of file. After EINTR the handle stays open and the next poll round reads
  // again.
  if (count == 0 || (count < 0 && errno != EINTR)) fd.reset();
}

}  // namespace

void die(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
  std::exit(1);
}

void run_bare(std::vector<BareRun>& runs, std::size_t at_once) {
  std::vector<Running> running;
  std::size_t next = 0;
  static char buffer[65536];
  while (next < runs.size() || !running.empty()) {
    while (running.size() < at_once && next < runs.size()) running.push_back(start(runs[next++]));
    std::vector<pollfd> entries;
    std::vector<std::pair<Running*, child_process::UniqueHandle*>> owners;  // null: the exit
    // The pointers kept in `owners` hold only while `running` does not change, so finished
    // children are erased after the events are handled.
    for (Running& child : running) {
      if (!child.exited) {
        entries.push_back({child.child.exit_handle(), POLLIN, 0});
        owners.emplace_back(&child, nullptr);
      }
      for (child_process::UniqueHandle* fd : {&child.out, &child.err}) {
        if (!fd->valid()) continue;
        entries.push_back({fd->get(), POLLIN, 0});
        owners.emplace_back(&child, fd);
      }
    }
    if (::poll(entries.data(), entries.size(), -1) < 0) {
      if (errno == EINTR) continue;
      die("poll failed");
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // Any event counts, not just POLLIN: a closed pipe may report POLLHUP alone, and the read
      // then finds its end.
      if (entries[i].revents == 0) continue;
      auto [child, fd] = owners[i];
      if (fd) {
        read_some(*child, *fd, buffer, sizeof buffer);
      } else {
        reap(*child);
      }
    }
    std::erase_if(running, [](const Running& child) { return child.finished(); });
  }
}

}  // namespace bench
