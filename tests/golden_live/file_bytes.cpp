#include "tests/golden_live/file_bytes.hpp"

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
  // Read straight into the heap: a case thread's stack may be small.
  constexpr std::size_t kChunk = 65536;
  std::string content;
  for (;;) {
    const std::size_t old_size = content.size();
    content.resize(old_size + kChunk);
    const std::size_t count = file.read(content.data() + old_size, kChunk, error);
    content.resize(old_size + count);
    if (error) return {};
    if (count == 0) return content;
  }
}

}  // namespace golden_live
