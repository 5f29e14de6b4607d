// Files as bytes on every platform: what is written is read back unchanged,
// line ends and zero bytes included, and what is not a file is refused.

#include "tests/golden_live/file_bytes.hpp"

#include <gtest/gtest.h>

#include "tests/golden_live/testing_support.hpp"

namespace golden_live {
namespace {

using test_support::ScopedTempDir;

TEST(FileBytes, ReadsBackExactlyWhatWasWrittenAndATruncatedFileShorter) {
  const ScopedTempDir dir;
  const auto path = dir.path() / "bytes";
  const std::string content("line\r\nline\n\0\xFF end", 17);
  ASSERT_FALSE(write_bytes(path, content));
  std::error_code error;
  EXPECT_EQ(read_bytes(path, error), content);
  EXPECT_FALSE(error);
  ASSERT_FALSE(write_bytes(path, "short"));
  EXPECT_EQ(read_bytes(path, error), "short");
  // More than one read's worth.
  const std::string large(200000, 'x');
  ASSERT_FALSE(write_bytes(path, large));
  EXPECT_EQ(read_bytes(path, error), large);
}

// Reads grow from a page to 64 KiB: every size at a read's edge comes back
// whole and in order (each byte tells its place).
TEST(FileBytes, EverySizeAtTheEdgeOfAReadComesBackWholeAndInOrder) {
  const ScopedTempDir dir;
  const auto path = dir.path() / "sized";
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096}, std::size_t{4097},
        std::size_t{8192}, std::size_t{12288}, std::size_t{65536}, std::size_t{65537},
        std::size_t{262145}}) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 7 + i / 251) % 256);
    ASSERT_FALSE(write_bytes(path, content));
    std::error_code error;
    EXPECT_EQ(read_bytes(path, error), content) << size;
    EXPECT_FALSE(error) << size;
  }
}

TEST(FileBytes, ADirectoryIsNotReadAndAMissingFileIsTheSystemsError) {
  const ScopedTempDir dir;
  std::error_code error;
  EXPECT_EQ(read_bytes(dir.path(), error), "");
  EXPECT_TRUE(error);
  EXPECT_EQ(read_bytes(dir.path() / "missing", error), "");
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

TEST(FileBytes, TheRefusalSaysWhatStandsThereInstead) {
  const struct {
    FileKind kind;
    const char* message;
  } rows[] = {
      {FileKind::fifo, "not a regular file but a FIFO"},
      {FileKind::character_device, "not a regular file but a character device"},
      {FileKind::block_device, "not a regular file but a block device"},
      {FileKind::socket, "not a regular file but a socket"},
      {FileKind::special, "not a regular file but a special file"},
  };
  for (const auto& row : rows) {
    // An error code of value 0 would read as no error at all.
    EXPECT_TRUE(not_a_regular_file(row.kind)) << row.message;
    EXPECT_EQ(not_a_regular_file(row.kind).message(), row.message);
  }
}

}  // namespace
}  // namespace golden_live
