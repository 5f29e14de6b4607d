#include <system_error>

#include "test_support/file_size_limit.hpp"

namespace test_support {

// Windows cannot cap the size of the files a process writes.
struct FileSizeLimit::Saved {};

bool FileSizeLimit::supported() {
  return false;
}

FileSizeLimit::FileSizeLimit(std::uint64_t) {
  throw std::system_error(std::make_error_code(std::errc::function_not_supported),
                          "no file size limit on Windows");
}

FileSizeLimit::~FileSizeLimit() = default;

}  // namespace test_support
