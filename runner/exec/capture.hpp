#pragma once
/// Per-thread capture of what a case prints.
///
/// The path of a case's output: the case thread (case_thread.hpp) calls the
/// case (case_call.hpp) under a `ThreadCapture`, so what it prints lands in
/// its own `CaptureBuffer`. A failing check writes the failure text
/// (failure_text.hpp) to the case's standard error, which the installed
/// capture has swapped for the same buffer; the buffer shares the failure's
/// message rather than copying it. When the call ends, the buffer's
/// contents become `CompletedCase::output` (report/completed_case.hpp), sent
/// to the run loop (run_loop.hpp) through the result channel. The run loop
/// counts the case in the `RunTally` (report/run_tally.hpp), keeping the
/// output with the case in the list it belongs to, and at the run's end the
/// report writes those lists as sections (report/report_sections.hpp): the
/// failures section shows each failed case's output, failure text included.
/// When the process dies instead, the fatal hook (fatal_hook.hpp) prints the
/// buffer.
///
/// While a `CaptureInstallation` is alive, std::cout, std::cerr, std::clog and
/// the C streams `stdout` and `stderr` dispatch every write: a thread with a
/// `ThreadCapture` writes into its own `CaptureBuffer`, every other thread
/// writes to the real streams (os/standard_streams.hpp). Writes made straight to file descriptors 1
/// and 2 bypass all of this, and so, on Windows, do the C streams (c_stream_capture.hpp).

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

/// The bytes one case printed, in order. Written by the case's own thread;
/// the lock lets the fatal-failure hook read it safely.
class CaptureBuffer {
 public:
  void append(std::string_view bytes);
  /// Appends `text` without copying it: the buffer keeps a share of it, and
  /// `take` reuses its storage once no one else holds it. A failure text may
  /// hold a whole flooded stream, and one copy of that is enough.
  void append_shared(std::shared_ptr<std::string> text);
  /// Everything captured so far.
  std::string contents() const;
  /// Everything captured so far, handed over; the buffer is left empty.
  std::string take();
  /// Hands the contents to `reader`, in order and possibly in several
  /// pieces, unless the lock is held (a signal handler may interrupt an
  /// append on the same thread); false when it could not. Allocates nothing,
  /// so a signal handler may call it.
  template <class Reader>
  bool try_read(Reader&& reader) const {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    read_locked(reader);
    return true;
  }

 private:
  // A text appended by share; it comes just before `bytes_[offset]`.
  struct SharedText {
    std::size_t offset;
    std::shared_ptr<std::string> text;
  };

  template <class Reader>
  void read_locked(Reader& reader) const {
    std::size_t at = 0;
    for (const SharedText& shared : shared_) {
      reader(std::string_view(bytes_).substr(at, shared.offset - at));
      reader(std::string_view(*shared.text));
      at = shared.offset;
    }
    reader(std::string_view(bytes_).substr(at));
  }

  mutable std::mutex mutex_;
  std::string bytes_;  // every byte appended, but the shared texts
  std::vector<SharedText> shared_;
};

/// While alive, what the calling thread prints goes into `buffer`.
class ThreadCapture {
 public:
  explicit ThreadCapture(CaptureBuffer& buffer);
  ~ThreadCapture();
  ThreadCapture(const ThreadCapture&) = delete;
  ThreadCapture& operator=(const ThreadCapture&) = delete;

 private:
  CaptureBuffer* previous_;
};

/// The buffer capturing the calling thread, or null.
CaptureBuffer* current_capture();

/// Writes `text` to the calling thread's standard error; a thread whose
/// printing is captured keeps a share of it instead of a copy.
void write_shared_to_stderr(std::shared_ptr<std::string> text);

/// Writes `text` to the calling thread's standard error: its capture buffer
/// while it is captured (also where the C streams are not), else the
/// process's stream.
void write_to_case_stderr(std::string_view text);

/// Ends the calling thread's capture for good and answers the buffer it had
/// (or null): what the thread prints afterwards reaches the real streams.
/// For a thread about to die, whose last words must be seen.
CaptureBuffer* abandon_current_capture();

/// Redirects the process's standard streams through the dispatch while alive;
/// restores them when destroyed. Install and remove only while no other
/// thread prints. One at a time.
class CaptureInstallation {
 public:
  CaptureInstallation();
  ~CaptureInstallation();
  CaptureInstallation(const CaptureInstallation&) = delete;
  CaptureInstallation& operator=(const CaptureInstallation&) = delete;

  /// Leaves the redirection in place for good: threads that may still print
  /// were left running, and the process is about to end.
  void keep_installed() { keep_ = true; }

 private:
  bool keep_ = false;
};

}  // namespace runner
