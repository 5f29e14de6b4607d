#include <poll.h>    // poll
#include <unistd.h>  // read

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <span>

#include "child_process/capture.hpp"

namespace child_process {
namespace {

constexpr std::size_t kReadChunkBytes = 32768;

// One piped output stream of the child, drained as it becomes readable.
class Drained {
 public:
  explicit Drained(UniqueHandle from) : from_(std::move(from)) {}

  bool open() const { return from_.valid(); }
  OsHandle handle() const { return from_.get(); }

  // Reads what is there through `chunk`; at its end or on a failure the
  // stream is closed, and a failed stream yields nothing, not the bytes read
  // before.
  void read_some(std::span<char> chunk) {
    const ssize_t count = ::read(from_.get(), chunk.data(), chunk.size());
    if (count > 0) {
      bytes_.append(chunk.data(), static_cast<std::size_t>(count));
    } else if (count == 0) {
      from_.reset();
    } else if (errno != EINTR && errno != EAGAIN) {
      bytes_.clear();
      from_.reset();
    }
  }

  std::string take_bytes() { return std::move(bytes_); }

 private:
  UniqueHandle from_;
  std::string bytes_;
};

int timeout_ms(std::optional<Child::Clock::time_point> until, bool slice) {
  int timeout = -1;
  if (until) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Child::Clock::now());
    timeout =
        static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 1 << 30));
  }
  if (slice) {
    const int interval = static_cast<int>(kExitPollInterval.count());
    timeout = timeout < 0 ? interval : std::min(timeout, interval);
  }
  return timeout;
}

}  // namespace

// The calling thread drains both streams itself, polling them together with
// the child's exit and the cancellation: no thread is started, and a child
// that fills one pipe while the other stays empty never blocks.
Captured capture(const ChildSpec& spec, const CaptureLimits& limits, std::error_code& error) {
  const auto started = Child::Clock::now();
  // From here on every way out kills what is left of the group and reaps the
  // child.
  Child child = start_child(spec, error);
  if (error) return {};
  Drained streams[2] = {Drained(child.take_output()), Drained(child.take_errors())};
  // On the heap: this may run on a case thread's small stack.
  const auto chunk = std::make_unique_for_overwrite<char[]>(kReadChunkBytes);
  std::optional<Child::Clock::time_point> deadline;
  if (limits.time_limit) deadline = started + *limits.time_limit;
  bool exited = false;
  Child::Clock::time_point grace_end{};
  const auto fail = [&](std::error_code why) {
    error = why;
    child.end_group();
    return Captured{};
  };
  for (;;) {
    const bool streams_open = streams[0].open() || streams[1].open();
    if (exited && (!streams_open || Child::Clock::now() >= grace_end)) break;
    pollfd entries[4];
    nfds_t count = 0;
    for (const Drained& stream : streams) {
      if (stream.open()) entries[count++] = {stream.handle(), POLLIN, 0};
    }
    const bool watch_exit = !exited && child.exit_handle() != kNoHandle;
    if (watch_exit) entries[count++] = {child.exit_handle(), POLLIN, 0};
    const bool watch_cancel = !exited && limits.cancel_fd != kNoHandle;
    if (watch_cancel) entries[count++] = {limits.cancel_fd, POLLIN, 0};
    const int timeout = timeout_ms(exited ? std::optional(grace_end) : deadline,
                                   !exited && child.exit_handle() == kNoHandle);
    if (::poll(entries, count, timeout) < 0) {
      if (errno == EINTR) continue;
      return fail({errno, std::system_category()});
    }
    nfds_t at = 0;
    for (Drained& stream : streams) {
      if (!stream.open()) continue;
      if (entries[at++].revents != 0) stream.read_some({chunk.get(), kReadChunkBytes});
    }
    if (exited) continue;
    if (watch_exit) ++at;
    if (watch_cancel && entries[at].revents != 0) return fail(cancelled_error());
    std::error_code wait_error;
    if (child.wait_exit(Child::Clock::now(), kNoHandle, wait_error) == Child::Wait::exited) {
      if (wait_error) return fail(wait_error);
      // Whatever still holds the output open gets a short grace to finish,
      // then the run goes on with what was read.
      exited = true;
      grace_end = Child::Clock::now() + kStrayOutputGrace;
    } else if (deadline && Child::Clock::now() >= *deadline) {
      return fail(timed_out_error());
    }
  }
  child.kill_group();
  Captured result;
  result.wait_status = child.reap();
  result.output = streams[0].take_bytes();
  result.errors = streams[1].take_bytes();
  return result;
}

}  // namespace child_process
