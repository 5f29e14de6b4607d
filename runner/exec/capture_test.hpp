#pragma once
// Standard output and error pointed at files, for the capture tests.

#include <string>
#include <utility>

namespace runner {

/// Points the process's standard output and error (descriptors 1 and 2) at
/// temporary files while alive, so that a test can see what reached the real
/// streams.
class RedirectedStandardStreams {
 public:
  RedirectedStandardStreams();
  ~RedirectedStandardStreams() { restore(); }
  RedirectedStandardStreams(const RedirectedStandardStreams&) = delete;
  RedirectedStandardStreams& operator=(const RedirectedStandardStreams&) = delete;

  /// Puts the real streams back and answers what was written to each.
  std::pair<std::string, std::string> finish();

  /// The file standard output goes to meanwhile, to see what reached it so
  /// far.
  const std::string& stdout_path() const { return out_path_; }

 private:
  void restore();

  int out_ = -1, err_ = -1, saved_out_ = -1, saved_err_ = -1;
  std::string out_path_, err_path_;
  bool restored_ = false;
};

}  // namespace runner
