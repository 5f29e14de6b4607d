#include <future>
#include <thread>

#include "child_process/capture.hpp"

namespace child_process {
namespace {

// One output stream and the thread that drains it, if it is a pipe.
class Reader {
 public:
  explicit Reader(UniqueHandle from) : from_(std::move(from)) {}
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader() { join(); }

  // Throws std::system_error when no thread can be started.
  void start(const StopSignal& stop) {
    done_ = finished_.get_future();
    if (!from_.valid()) return finished_.set_value();
    thread_ = std::thread([this, &stop] {
      bytes_ = drain(std::move(from_), stop);
      finished_.set_value();
    });
  }
  void wait_until(Child::Clock::time_point end) const {
    if (done_.valid()) done_.wait_until(end);
  }
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  std::string take_bytes() { return std::move(bytes_); }

 private:
  UniqueHandle from_;
  std::string bytes_;
  std::promise<void> finished_;
  std::future<void> done_;
  std::thread thread_;
};

}  // namespace

Captured capture(const ChildSpec& spec, const CaptureLimits& limits, std::error_code& error) {
  const auto started = Child::Clock::now();
  StopSignal stop = StopSignal::make(error);  // raised once: the readers stop where they are
  if (error) return {};
  // From here on every way out kills what is left of the group and reaps the
  // child.
  Child child = start_child(spec, error);
  if (error) return {};
  Reader output(child.take_output());
  Reader errors(child.take_errors());
  const auto stop_readers = [&] {
    stop.raise();
    output.join();
    errors.join();
  };
  try {
    output.start(stop);
    errors.start(stop);
  } catch (const std::system_error& refused) {
    child.kill_group();
    stop_readers();
    error = refused.code();
    return {};
  }

  std::optional<Child::Clock::time_point> deadline;
  if (limits.time_limit) deadline = started + *limits.time_limit;
  switch (child.wait_exit(deadline, limits.cancel_fd, error)) {
    case Child::Wait::exited:
      break;
    case Child::Wait::timed_out:
      error = timed_out_error();
      break;
    case Child::Wait::cancelled:
      error = cancelled_error();
      break;
  }
  if (error) {
    child.end_group();
    stop_readers();
    return {};
  }
  // The child has exited; whatever still holds its output open gets a short
  // grace to finish, then the run goes on with what was read.
  const auto grace_end = Child::Clock::now() + kStrayOutputGrace;
  output.wait_until(grace_end);
  errors.wait_until(grace_end);
  stop_readers();
  child.kill_group();
  Captured result;
  result.wait_status = child.reap();
  result.output = output.take_bytes();
  result.errors = errors.take_bytes();
  return result;
}

}  // namespace child_process
