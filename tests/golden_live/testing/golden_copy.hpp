#pragma once
/// The project's golden files copied into a root of their own, which
/// GOLDEN_LIVE_ROOT then names: tests change the copy, never the originals.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tests/golden_live/golden_store.hpp"
#include "tests/golden_live/suite_location.hpp"
#include "tests/golden_live/testing/suite_run.hpp"
#include "tests/golden_live/testing_support.hpp"
#include "text/path_text.hpp"

namespace golden_live::test_support {

struct GoldenCopy {
  GoldenCopy() {
    std::filesystem::create_directories(dir());
    std::filesystem::copy(golden_dir(), dir());
  }
  std::filesystem::path dir() const {
    return root.path() / text::path_from_text(kGoldenDirUnderRoot);
  }
  /// The bytes of the copy's file `name`.
  std::string read(std::string_view name) const {
    std::error_code error;
    std::string bytes = read_bytes(dir() / text::path_from_text(name), error);
    EXPECT_FALSE(error) << name;
    return bytes;
  }
  /// Every file of the copy with its bytes, to tell whether a run changed any.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> all;
    for (const std::string& name : entries_of(dir())) all[name] = read(name);
    return all;
  }
  /// GOLDEN_LIVE_ROOT naming the copy, and GOLDEN_LIVE_UPDATE with `update`.
  Settings settings(std::optional<std::string> update = std::nullopt) const {
    Settings added{{"GOLDEN_LIVE_ROOT", text::path_text(root.path())}};
    if (update) added.emplace_back("GOLDEN_LIVE_UPDATE", *update);
    return added;
  }
  ScopedTempDir root;
};

}  // namespace golden_live::test_support
