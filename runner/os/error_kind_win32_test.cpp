/*
 * Checks the text of operating-system errors on Windows. The fixed parts around the system's
 * message are compared exactly, and the message itself may have either of two known wordings.
 * Another test checks that the category decides how a code is read.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>

#include "runner/check.hpp"

namespace runner {
namespace {

// Windows says it one way, wine another.
const char* const kFileNotFound[] = {"The system cannot find the file specified.",
                                     "File not found."};

bool is_file_not_found(const std::string& message) {
  return message == kFileNotFound[0] || message == kFileNotFound[1];
}

TEST(OsError, AWin32CodeNamesItsKindAndWindowsOwnMessage) {
  const std::string found =
      debug_description(std::error_code(ERROR_FILE_NOT_FOUND, std::system_category()));
  const std::string head = "Os { code: 2, kind: NotFound, message: \"";
  // Must hold before going on: the substr below throws when `found` is shorter than `head`.
  ASSERT_EQ(found.substr(0, head.size()), head) << found;
  // The 3 characters taken off the end are the closing quote, the space and the brace, which
  // leaves the message alone.
  EXPECT_TRUE(is_file_not_found(found.substr(head.size(), found.size() - head.size() - 3)))
      << found;
  EXPECT_EQ(found.substr(found.size() - 3), "\" }");

  const std::string text =
      os_error_text(std::error_code(ERROR_FILE_NOT_FOUND, std::system_category()));
  // The suffix " (os error 2)" is 13 characters long; what comes before it is the message.
  EXPECT_TRUE(is_file_not_found(text.substr(0, text.size() - 13))) << text;
  EXPECT_EQ(text.substr(text.size() - 13), " (os error 2)");
}

TEST(OsError, KindsFollowTheCodesCategory) {
  // Code 5 is access denied for Windows, EIO for the C library.
  EXPECT_NE(debug_description(std::error_code(ERROR_ACCESS_DENIED, std::system_category()))
                .find("kind: PermissionDenied"),
            std::string::npos);
  // In the generic category the number is an errno value, even on Windows.
  EXPECT_NE(
      debug_description(std::error_code(ENOENT, std::generic_category())).find("kind: NotFound"),
      std::string::npos);
  EXPECT_NE(debug_description(std::error_code(ERROR_ALREADY_EXISTS, std::system_category()))
                .find("kind: AlreadyExists"),
            std::string::npos);
}

}  // namespace
}  // namespace runner
