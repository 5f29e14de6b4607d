#pragma once
/// The real standard streams while a case's crash ends the process. The
/// dying thread takes the streams' locks for its last words
/// (exec/fatal_hook.hpp) and then either gives them back, when the report
/// on standard output is to be completed (JSON, JUnit), or keeps them until
/// the process ends (pretty, terse: nothing follows the crashed case's
/// output). The runner's thread writes the report meanwhile; it must never
/// wait for those locks for good, or it could not complete the report files.

namespace runner {

enum class StreamsAfterCrash : int {
  open,    // no crash: write
  held,    // a crashing thread is taking the streams: wait
  closed,  // the crashing thread keeps them: write nothing more
};

/// Safe in a signal handler.
void set_streams_after_crash(StreamsAfterCrash state) noexcept;

/// Whether a report write is under way; the crashing thread lets it end
/// before it takes the locks. Safe in a signal handler.
bool report_writes_under_way() noexcept;

/// One write of the runner's report to a real standard stream: while it
/// lives, the crashing thread does not take the streams. It waits while
/// they are being taken; false when they were kept, and the caller writes
/// nothing.
class ReportStreamWrite {
 public:
  ReportStreamWrite();
  ~ReportStreamWrite();
  ReportStreamWrite(const ReportStreamWrite&) = delete;
  ReportStreamWrite& operator=(const ReportStreamWrite&) = delete;

  explicit operator bool() const { return allowed_; }

 private:
  bool allowed_ = false;
};

}  // namespace runner
