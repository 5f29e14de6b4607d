/*
 * Exercises the registry reader against real files in a temporary project directory. The fixture's
 * `write` puts a text where `registry_path` expects it, and the tests pass the returned path to
 * `read_registry`. They cover a valid file, a missing one, a table of refused texts with their
 * exact messages, and a directory standing where the file should be.
 */
#include "lark/registry.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>
#include <vector>

#include "test_support/scoped_temp_dir.hpp"

namespace lark {
namespace {
namespace fs = std::filesystem;

class RegistryFile : public ::testing::Test {
 protected:
  // The parent directory must be created first, since opening a stream does not create one. Binary
  // mode keeps newlines unchanged, and opening the file discards its former content, so a test can
  // call this repeatedly.
  fs::path write(const std::string& text) {
    const fs::path path = registry_path(dir_.path());
    fs::create_directories(path.parent_path());
    // The unnamed stream is closed at the end of this statement, so the text is in the file before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  test_support::ScopedTempDir dir_{"lark_registry"};
};

TEST_F(RegistryFile, ReadsEntriesInFileOrder) {
  // The newer entry comes first and the ids are not in alphabetical order. The `extra` member
  // shows that unknown members are ignored.
  const auto read = read_registry(write(
      R"({"version":2,"ids":[{"id":"todlando","last_active":"2026-05-10T14:00:00Z"},)"
      R"({"id":"doyle","last_active":"1970-01-01T00:01:00Z","extra":1}],"last_used":"doyle"})"));
  // The message after `<<` is evaluated only on failure, when the variant does hold the error.
  ASSERT_TRUE(std::holds_alternative<Registry>(read)) << std::get<RegistryError>(read).message;
  const Registry& registry = std::get<Registry>(read);
  ASSERT_EQ(registry.entries.size(), 2u);
  EXPECT_EQ(registry.entries[0].id, "todlando");
  EXPECT_EQ(registry.entries[0].last_active, 1778421600);
  EXPECT_EQ(registry.entries[1].id, "doyle");
  // One minute after the start of 1970 is 60 seconds.
  EXPECT_EQ(registry.entries[1].last_active, 60);
  EXPECT_EQ(registry.last_used, "doyle");
}

TEST_F(RegistryFile, AnAbsentFileIsARegistryWithoutEntries) {
  const auto read = read_registry(registry_path(dir_.path()));
  ASSERT_TRUE(std::holds_alternative<Registry>(read));
  EXPECT_TRUE(std::get<Registry>(read).entries.empty());
}

TEST_F(RegistryFile, RefusesAnythingButAValidVersionTwoRegistry) {
  const std::string entry = R"({"id":"doyle","last_active":"2026-05-10T14:00:00Z"})";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "EOF while parsing a value at line 1 column 1"},
      {"{\"version\":2,\n\"ids\":[}", "expected value at line 2 column 8"},
      {"[]", "not a JSON object"},
      {R"({"ids":[]})", "\"version\" must be 2"},
      {R"({"version":1,"ids":[]})", "\"version\" must be 2"},
      {R"({"version":"2","ids":[]})", "\"version\" must be 2"},
      {R"({"version":2})", "\"ids\" must be an array"},
      {R"({"version":2,"ids":{}})", "\"ids\" must be an array"},
      {R"({"version":2,"ids":["doyle"]})", "ids[0].id must be a valid agent id"},
      {R"({"version":2,"ids":[)" + entry +
           R"(,{"id":"../x","last_active":"2026-05-10T14:00:00Z"}]})",
       "ids[1].id must be a valid agent id"},
      {R"({"version":2,"ids":[{"id":"doyle"}]})",
       "ids[0].last_active must be a timestamp YYYY-MM-DDTHH:MM:SSZ"},
      {R"({"version":2,"ids":[{"id":"doyle","last_active":"2026-02-30T00:00:00Z"}]})",
       "ids[0].last_active must be a timestamp YYYY-MM-DDTHH:MM:SSZ"},
      {R"({"version":2,"ids":[)" + entry + "," + entry + "]}", "agent id doyle is listed twice"},
      {R"({"version":2,"ids":[],"last_used":7})", "\"last_used\" must be a string"},
  };
  for (const auto& [text, reason] : cases) {
    const fs::path path = write(text);
    const auto read = read_registry(path);
    // This must stop the test on failure, because `std::get` below would throw if a registry had
    // been accepted.
    ASSERT_TRUE(std::holds_alternative<RegistryError>(read)) << "accepted: " << text;
    EXPECT_EQ(std::get<RegistryError>(read).message,
              "invalid agent registry " + path.string() + ": " + reason);
  }
}

TEST_F(RegistryFile, RefusesADirectoryInItsPlace) {
  const fs::path path = registry_path(dir_.path());
  // This makes the registry's own path a directory. It exists, so it must be reported and not pass
  // for an absent file.
  fs::create_directories(path);
  const auto read = read_registry(path);
  ASSERT_TRUE(std::holds_alternative<RegistryError>(read));
  EXPECT_EQ(std::get<RegistryError>(read).message,
            "invalid agent registry " + path.string() + ": not a regular file");
}

}  // namespace
}  // namespace lark
