#include "runner/uncaptured_output.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "runner/exec/capture.hpp"
#include "runner/exec/capture_test.hpp"
#include "runner/os/standard_streams.hpp"
#include "text/path_text.hpp"

namespace runner {
namespace {

std::string file_text(const std::string& path) {
  std::ifstream in(text::path_from_text(path), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A case that warns its runner: the warning reaches the real standard error,
// not the case's captured output, and what the report left in standard
// output's buffer is out before it.
TEST(UncapturedOutput, LeavesACapturedCaseForTheRealStandardErrorAfterTheReport) {
  RedirectedStandardStreams streams;
  CaptureBuffer buffer;
  std::string report_when_written;
  {
    CaptureInstallation installation;
    ThreadCapture capture(buffer);
    std::fputs("a report line not yet ended", real_stdout());
    write_uncaptured_stderr("warning: a note for the runner\n");
    report_when_written = file_text(streams.stdout_path());
  }
  const auto [out, err] = streams.finish();
  EXPECT_EQ(report_when_written, "a report line not yet ended");
  EXPECT_EQ(out, "a report line not yet ended");
  EXPECT_EQ(err, "warning: a note for the runner\n");
  EXPECT_EQ(buffer.contents(), "");
}

}  // namespace
}  // namespace runner
