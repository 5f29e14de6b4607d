// Files as bytes on Windows: a device or a named pipe in a file's place is
// refused without reading, as a device or a FIFO is on POSIX.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "child_process/unique_handle.hpp"
#include "tests/golden_live/file_bytes.hpp"
#include "tests/golden_live/last_os_error_win32.hpp"
#include "tests/golden_live/process_id.hpp"

namespace golden_live {

using child_process::UniqueHandle;
namespace {

TEST(FileBytesOnWindows, TheNullDeviceIsACharacterDevice) {
  std::error_code error;
  EXPECT_EQ(read_bytes("NUL", error), "");
  EXPECT_EQ(error, not_a_regular_file(FileKind::character_device));
}

TEST(FileBytesOnWindows, ANamedPipeIsAFifoAndIsNotWaitedFor) {
  const std::wstring name =
      L"\\\\.\\pipe\\golden_live_test_" + std::to_wstring(current_process_id());
  const UniqueHandle server(::CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr));
  ASSERT_TRUE(server.valid()) << ::GetLastError();
  std::error_code error;
  EXPECT_EQ(read_bytes(std::filesystem::path(name), error), "");
  EXPECT_EQ(error, not_a_regular_file(FileKind::fifo));
}

}  // namespace
}  // namespace golden_live
