#include "runner/cancellation.hpp"

#include <gtest/gtest.h>

#include <cstdlib>  // std::_Exit
#include <optional>
#include <system_error>

#include "runner/cancellation_test.hpp"

namespace runner {
namespace {

TEST(Cancellation, IsAOneWaySwitchWhoseHandleTurnsReady) {
  std::error_code error = std::make_error_code(std::errc::io_error);
  Cancellation cancellation(error);
  ASSERT_FALSE(error) << "cleared on success";
  ASSERT_NE(cancellation.wait_handle(), Cancellation::kNoWaitHandle);
  EXPECT_FALSE(cancellation.cancelled());
  EXPECT_FALSE(test::wait_handle_ready(cancellation.wait_handle()));
  cancellation.cancel();
  cancellation.cancel();
  EXPECT_TRUE(cancellation.cancelled());
  EXPECT_TRUE(test::wait_handle_ready(cancellation.wait_handle()));
  EXPECT_TRUE(test::wait_handle_ready(cancellation.wait_handle())) << "ready for good";
}

// Out of handles, the switch still works and says why waits cannot see it
// (in a child of its own: the limit stays with the process).
TEST(Cancellation, WithoutAWaitHandleStillSwitchesAndSaysWhy) {
  if (!test::can_run_out_of_handles()) GTEST_SKIP() << test::why_handles_cannot_run_out();
  EXPECT_EXIT(
      {
        std::error_code error;
        std::optional<Cancellation> cancellation;
        {
          const test::OutOfHandles out_of_handles;
          cancellation.emplace(error);
          cancellation->cancel();
        }
        // Looked at with the room given back: a sanitizer's own checks open
        // descriptors, and would take a failure to open one for a fault.
        const bool as_said = error == std::errc::too_many_files_open &&
                             cancellation->wait_handle() == Cancellation::kNoWaitHandle &&
                             cancellation->cancelled();
        std::_Exit(as_said ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace runner
