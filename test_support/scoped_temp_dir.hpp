#pragma once
/// A fresh directory for one test, removed with everything in it at scope exit.

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "text/path_text.hpp"

namespace test_support {

class ScopedTempDir {
 public:
  /// Creates `<system temp dir>/<prefix>.<random hex>`, a name no other
  /// directory had (a taken name is tried again with another), readable by
  /// its owner only.
  explicit ScopedTempDir(std::string_view prefix = "test") {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    constexpr char kHex[] = "0123456789abcdef";
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = std::string(prefix) + ".";
      for (std::uint32_t bits = random(), i = 0; i < 8; ++i, bits >>= 4) name += kHex[bits & 15];
      std::error_code error;
      if (std::filesystem::create_directory(base / name, error)) {
        path_ = base / name;
        // Private, as mkdtemp makes it; the tests that compare modes rely on it.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, error);
        return;
      }
      if (error)
        throw std::system_error(error, "cannot create a directory in " + text::path_text(base));
    }
    throw std::system_error(std::make_error_code(std::errc::file_exists),
                            "no free temporary directory name");
  }
  ~ScopedTempDir() {
    std::error_code ignored;  // removal never throws from a destructor
    std::filesystem::remove_all(path_, ignored);
  }
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path file(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
