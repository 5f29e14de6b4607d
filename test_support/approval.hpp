#pragma once
/// Approval of whole outputs: scrub what varies from run to run, then compare
/// with an approved file committed beside the tests.
///
/// On a difference the received text is written beside the approved file as
/// <name>.unapproved.txt and the test fails with a diff. With APPROVE set in
/// the environment the received text becomes the approved file instead (the
/// test then reports itself skipped, naming the file). Every approval test
/// has "Approval" in its name, so one command approves them all:
///
///   APPROVE=1 ctest --test-dir build/default -R Approval

#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

/// One scrubbing step: every match of `pattern` becomes `replacement`
/// (std::regex_replace syntax, so "$1" names a group).
struct ScrubRule {
  std::regex pattern;
  std::string replacement;
};

/// `text` with the rules applied in order.
std::string scrub(std::string text, const std::vector<ScrubRule>& rules);

/// `text` as a regular expression that matches exactly it.
std::string regex_escape(std::string_view text);

/// Compares `received` with `<approved_dir>/<name>.txt` as described above.
/// Where an output differs on Windows by the platform's nature (C stdio is
/// not captured per case there; a crashed process ends with an exit code),
/// the Windows build compares with `<name>.windows.txt` when that file is
/// present, and approves into it when the shared file does not match.
/// Call it from a test body: it records the failure or skip itself.
void expect_approved(const std::filesystem::path& approved_dir, const std::string& name,
                     const std::string& received);

}  // namespace test_support
