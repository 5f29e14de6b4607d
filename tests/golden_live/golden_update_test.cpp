// Update mode's two writers: which stored values count as the same, and
// that every other stored value (missing, malformed, different) is replaced
// and listed.

#include "tests/golden_live/golden_update.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "tests/golden_live/fixture_files.hpp"
#include "tests/golden_live/golden_store.hpp"
#include "tests/golden_live/suite_location.hpp"
#include "tests/golden_live/testing_support.hpp"
#include "text/path_text.hpp"

namespace golden_live {
namespace {

using test_support::ScopedEnv;
using test_support::ScopedTempDir;

struct UpdateRow {
  std::string_view name;
  std::optional<std::string> stored;  // absent: no golden file
  std::string found;                  // what the tool did, as the file would hold it
  bool rewritten;
};

// The list only grows, and every row writes the same name in a root of its
// own: a row adds one entry or none.
std::ptrdiff_t times_listed(const std::string& path) {
  return std::ranges::count(rewritten_golden_files(), path);
}

// A golden root of its own, holding `<key><extension>` as `row.stored`;
// runs `update` and checks the file and the list of rewritten files.
template <class Update>
void expect_update(const UpdateRow& row, std::string_view extension, Update update) {
  SCOPED_TRACE(row.name);
  const ScopedTempDir root;
  const ScopedEnv golden_root("GOLDEN_LIVE_ROOT", text::path_text(root.path()));
  // The suite looks for the golden directory only where the setting says.
  std::filesystem::create_directories(root.path() / kGoldenDirUnderRoot);
  const std::string key = "list_empty";
  const std::filesystem::path path = golden_dir() / (key + std::string(extension));
  const std::string listed = std::string(kGoldenDirUnderRoot) + "/" + key + std::string(extension);
  const std::ptrdiff_t listed_before = times_listed(listed);
  if (row.stored) {
    ASSERT_FALSE(write_bytes(path, *row.stored));
  }

  update(key);

  std::error_code error;
  const std::string content = read_bytes(path, error);
  EXPECT_FALSE(error);
  EXPECT_EQ(content, row.rewritten ? row.found : row.stored.value_or(""));
  EXPECT_EQ(times_listed(listed), listed_before + (row.rewritten ? 1 : 0));
}

TEST(GoldenUpdate, RewritesAnExitCodeFileUnlessItHoldsTheSameNumber) {
  const UpdateRow rows[] = {
      {"same", "0\n", "0\n", false},
      {"same with white space around", " 0 \r\n", "0\n", false},
      {"same with a sign", "+3", "3\n", false},
      {"different", "0\n", "1\n", true},
      {"negative", "0\n", "-2\n", true},
      {"missing", std::nullopt, "2\n", true},
      {"empty", "", "0\n", true},
      {"not a number", "zero\n", "0\n", true},
      {"not UTF-8", "\xFF", "0\n", true},
  };
  for (const UpdateRow& row : rows) {
    expect_update(row, ".exitcode", [&](const std::string& key) {
      update_golden_exit_code(key, std::stoi(row.found));
    });
  }
}

TEST(GoldenUpdate, RewritesAStandardOutputFileUnlessItHoldsTheSameBytes) {
  const UpdateRow rows[] = {
      {"same", "0 online live agents\n", "0 online live agents\n", false},
      {"same and empty", "", "", false},
      {"one line changed", "0 online live agents\n", "2 online live agents\n", true},
      {"line ending changed", "a\n", "a\r\n", true},
      {"final line feed lost", "a\n", "a", true},
      {"now empty", "a\n", "", true},
      {"missing", std::nullopt, "new\n", true},
      {"bytes that are not UTF-8", "a\n", "\xFF\xFE", true},
  };
  for (const UpdateRow& row : rows) {
    expect_update(row, ".stdout",
                  [&](const std::string& key) { update_golden_stdout(key, row.found); });
  }
}

// A killed update run leaves "<name>.tmpXXXXXX" files; the next one removes
// them before it writes, whatever it rewrites.
TEST(GoldenUpdate, TheFirstRewriteRemovesWhatAKilledUpdateLeft) {
  const ScopedTempDir root;
  const ScopedEnv golden_root("GOLDEN_LIVE_ROOT", text::path_text(root.path()));
  std::filesystem::create_directories(root.path() / kGoldenDirUnderRoot);
  const std::filesystem::path dir = golden_dir();
  for (const char* name :
       {"list_empty.stdout.tmpAb3XyZ", "context_save.exitcode.tmpQQQQQQ", "README.tmpAb3XyZ"}) {
    ASSERT_FALSE(write_bytes(dir / name, "half"));
  }
  update_golden_exit_code("list_empty", 7);
  EXPECT_EQ(test_support::entries_of(dir),
            (std::vector<std::string>{"README.tmpAb3XyZ", "list_empty.exitcode"}));
}

}  // namespace
}  // namespace golden_live
