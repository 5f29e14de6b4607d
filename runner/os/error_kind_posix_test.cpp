/*
 * Checks the text of operating-system errors on POSIX, both in the debug form and in the short
 * form.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "runner/check.hpp"

namespace runner {
namespace {

TEST(OsError, NamesCodeKindAndTheSystemsMessage) {
  EXPECT_EQ(debug_description(std::error_code(ENOENT, std::system_category())),
            "Os { code: 2, kind: NotFound, message: \"No such file or directory\" }");
  // The generic category must read like the system one, since both carry errno values here.
  EXPECT_EQ(debug_description(std::error_code(EACCES, std::generic_category())),
            "Os { code: 13, kind: PermissionDenied, message: \"Permission denied\" }");
  EXPECT_EQ(os_error_text(std::error_code(ENOENT, std::system_category())),
            "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace runner
