#include "tests/golden_live/file_bytes.hpp"

#include <algorithm>  // std::min
#include <utility>

namespace golden_live {
namespace {

// The values are `FileKind`s.
class FileKindCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "file kind"; }
  std::string message(int kind) const override {
    return "not a regular file but " + std::string(kind_name(static_cast<FileKind>(kind)));
  }

 private:
  static std::string_view kind_name(FileKind kind) {
    switch (kind) {
      case FileKind::fifo:
        return "a FIFO";
      case FileKind::character_device:
        return "a character device";
      case FileKind::block_device:
        return "a block device";
      case FileKind::socket:
        return "a socket";
      case FileKind::special:
        break;
    }
    return "a special file";
  }
};

const FileKindCategory kFileKind;

}  // namespace

std::error_code not_a_regular_file(FileKind kind) {
  return {static_cast<int>(kind), kFileKind};
}

RegularFileReader::RegularFileReader(RegularFileReader&& other) noexcept
    : native_(std::exchange(other.native_, -1)) {}

RegularFileReader& RegularFileReader::operator=(RegularFileReader&& other) noexcept {
  if (this != &other) {
    close();
    native_ = std::exchange(other.native_, -1);
  }
  return *this;
}

RegularFileReader::~RegularFileReader() {
  close();
}

std::string read_bytes(const std::filesystem::path& path, std::error_code& error) {
  error.clear();
  RegularFileReader file = RegularFileReader::open(path, error);
  if (error) return {};
  // Read straight into the heap: a case thread's stack may be small. Most
  // files here are a few bytes: the first read asks for a page, and each
  // read that fills its request asks for twice as much next time.
  constexpr std::size_t kFirstChunk = 4096;
  constexpr std::size_t kLargestChunk = 65536;
  std::string content;
  std::size_t chunk = kFirstChunk;
  for (;;) {
    const std::size_t old_size = content.size();
    content.resize(old_size + chunk);
    const std::size_t count = file.read(content.data() + old_size, chunk, error);
    content.resize(old_size + count);
    if (error) return {};
    if (count == 0) return content;
    // The end usually comes next: look for it in the room already there.
    const std::size_t room = content.capacity() - content.size();
    chunk = count == chunk || room == 0 ? std::min(chunk * 2, kLargestChunk) : room;
  }
}

}  // namespace golden_live
