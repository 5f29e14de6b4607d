// A checkout that gives text files CRLF line ends (core.autocrlf=true, as Git
// for Windows sets it) must leave the files the tests compare byte for byte
// as they were committed: the golden files and the approved outputs.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "test_support/ci.hpp"
#include "test_support/subprocess.hpp"
#include "tests/golden_live/build_config.hpp"
#include "tests/golden_live/testing_support.hpp"

namespace golden_live {
namespace {

namespace fs = std::filesystem;
using ::test_support::shell_word;

constexpr const char* kByteExactDirectories[] = {"tests/golden", "runner/approval/approved",
                                                 "tests/golden_live/approved"};

// Runs `command` with /bin/sh; its standard output, and on failure the test
// fails with both streams.
std::string shell_output(const std::string& command) {
  const ::test_support::ChildResult run = ::test_support::run_shell(command + " 2>&1");
  if (!run.exited_with(0)) ADD_FAILURE() << command << ": " << run.ending() << "\n" << run.output;
  return run.output;
}

// Why the project root cannot be cloned here, or nothing when it can.
std::optional<std::string> why_not_a_checkout(const fs::path& root) {
  if (!::test_support::run_shell("command -v git >/dev/null 2>&1").exited_with(0))
    return "git is not installed";
  const ::test_support::ChildResult top = ::test_support::run_shell(
      "git -C " + shell_word(root.native()) + " rev-parse --show-toplevel 2>/dev/null");
  std::error_code error;
  if (!top.exited_with(0) ||
      !fs::equivalent(top.output.substr(0, top.output.find('\n')), root, error)) {
    return root.native() + " is not the top of a git checkout";
  }
  return std::nullopt;
}

// The committed content of each of `paths`, read in one `git cat-file
// --batch`, whose answer is "<object> blob <size>\n<content>\n" per path.
std::map<std::string, std::string> committed(const fs::path& repository,
                                             const std::vector<std::string>& paths) {
  std::string names;
  for (const std::string& path : paths) names += " " + shell_word("HEAD:" + path);
  const std::string batch = shell_output("printf '%s\\n'" + names + " | git -C " +
                                         shell_word(repository.native()) + " cat-file --batch");
  std::map<std::string, std::string> contents;
  std::size_t at = 0;
  for (const std::string& path : paths) {
    const std::size_t header_end = batch.find('\n', at);
    const std::string header = batch.substr(at, header_end - at);
    const std::size_t size_at = header.rfind(' ');
    if (header_end == std::string::npos || header.find(" blob ") == std::string::npos) {
      ADD_FAILURE() << "no blob for " << path << ": " << header;
      break;
    }
    const std::size_t size = std::stoul(header.substr(size_at + 1));
    contents[path] = batch.substr(header_end + 1, size);
    at = header_end + 1 + size + 1;
  }
  return contents;
}

TEST(Checkout, WithCrlfLineEndsKeepsGoldenAndApprovedFilesByteForByte) {
  const fs::path root(build_config::kProjectRoot);
  if (const std::optional<std::string> why = why_not_a_checkout(root))
    SKIP_OR_FAIL_UNDER_CI("not cloned: " + *why);
  const test_support::ScopedTempDir temp("checkout");
  const fs::path clone = temp.path() / "clone";
  const std::string head = shell_output("git -C " + shell_word(root.native()) + " rev-parse HEAD");
  shell_output("git clone --quiet --no-checkout --config core.autocrlf=true " +
               shell_word(root.native()) + " " + shell_word(clone.native()) + " && git -C " +
               shell_word(clone.native()) + " checkout --quiet " + head.substr(0, head.find('\n')));

  std::string listing_command = "git -C " + shell_word(clone.native()) + " ls-files -z --";
  for (const char* directory : kByteExactDirectories)
    listing_command += " " + std::string(directory);
  const std::string listing = shell_output(listing_command);
  std::vector<std::string> paths;
  for (std::size_t at = 0; at < listing.size();) {
    const std::size_t end = listing.find('\0', at);
    paths.push_back(listing.substr(at, end - at));
    at = end + 1;
  }
  // A file of lines, which such a checkout would change if nothing kept it.
  ASSERT_NE(std::find(paths.begin(), paths.end(), "tests/golden/live/list_empty.stdout"),
            paths.end());

  const std::map<std::string, std::string> contents = committed(clone, paths);
  for (const std::string& path : paths) {
    EXPECT_EQ(test_support::content_of(clone / path), contents.at(path)) << path;
  }
}

}  // namespace
}  // namespace golden_live
