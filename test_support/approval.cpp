/*
 * Compares received text with an approved file, or rewrites that file when approving.
 * expect_approved lets approved_file choose the file for this platform, then approves and skips,
 * passes, or fails with both files kept for comparison. Approving and passing both remove an
 * earlier .unapproved.txt, so a stale one does not outlive the mismatch it recorded. scrub and
 * regex_escape are separate helpers for callers, who scrub before they compare.
 */
#include "test_support/approval.hpp"

#include <gtest/gtest.h>

#include <cstdlib>  // std::getenv
#include <fstream>
#include <iterator>

#include "test_support/read_file.hpp"
#include "test_support/subprocess.hpp"
#include "text/path_text.hpp"

namespace test_support {
namespace {

namespace fs = std::filesystem;

}  // namespace

std::string scrub(std::string text, const std::vector<ScrubRule>& rules) {
  // Each rule works on the result of those before it, so a later pattern can match text that an
  // earlier replacement put in.
  for (const ScrubRule& rule : rules)
    text = std::regex_replace(text, rule.pattern, rule.replacement);
  return text;
}

std::string regex_escape(std::string_view text) {
  static const std::regex kSpecial(R"([.^$|()\[\]{}*+?\\])");
  // In the replacement $& stands for the matched character, so "a.b" becomes "a\.b".
  return std::regex_replace(std::string(text), kSpecial, R"(\$&)");
}

namespace {

#ifdef _WIN32
constexpr std::string_view kPlatformVariant = ".windows";
#else
constexpr std::string_view kPlatformVariant = "";
#endif

// The approved file this build compares with: the platform's own where it
// has one (or needs one, when approving output the shared file does not hold).
fs::path approved_file(const fs::path& approved_dir, const std::string& name,
                       const std::string& received, bool approving) {
  const fs::path shared = approved_dir / (name + ".txt");
  if (kPlatformVariant.empty()) return shared;
  const fs::path variant = approved_dir / (name + std::string(kPlatformVariant) + ".txt");
  if (fs::exists(variant)) return variant;
  const bool shared_matches = fs::exists(shared) && read_file(shared) == received;
  // A variant that does not exist yet is chosen only when approving text that differs from an
  // existing shared file. With no shared file, approval creates the shared one.
  return approving && fs::exists(shared) && !shared_matches ? variant : shared;
}

}  // namespace

void expect_approved(const fs::path& approved_dir, const std::string& name,
                     const std::string& received) {
  // Only the variable's presence counts, so APPROVE=0 approves as well.
  const bool approving = std::getenv("APPROVE") != nullptr;
  const fs::path approved = approved_file(approved_dir, name, received, approving);
  const fs::path unapproved = approved_dir / (name + ".unapproved.txt");
  std::error_code ignored;
  if (approving) {
    std::ofstream(approved, std::ios::binary) << received;
    fs::remove(unapproved, ignored);
    // GTEST_SKIP returns from this function, so the comparison below is not reached.
    GTEST_SKIP() << "approved " << approved;
  }
  if (fs::exists(approved) && read_file(approved) == received) {
    fs::remove(unapproved, ignored);
    return;
  }
  std::ofstream(unapproved, std::ios::binary) << received;
  // Where there is no diff (Windows) the two files say it all.
  const std::string diff = has_posix_shell()
                               ? run_shell("diff -u " + shell_word(text::path_text(approved)) +
                                           " " + shell_word(text::path_text(unapproved)) + " 2>&1")
                                     .output
                               : std::string();
  ADD_FAILURE() << "the output differs from " << approved << "; it is in " << unapproved
                << " (approve with APPROVE=1 ctest --test-dir build/default -R Approval)\n"
                << diff;
}

}  // namespace test_support
