// Replacing a golden file, or making a pending one: all or nothing, nothing
// left beside it, an ordinary file whatever it replaces, a file that is
// there kept, and the leftovers of a killed replacement found again. (POSIX modes and links:
// atomic_file_posix_test.cpp.)

#include "tests/golden_live/atomic_file.hpp"

#include <gtest/gtest.h>

#include "tests/golden_live/fixture_files.hpp"
#include "tests/golden_live/sandbox_system.hpp"  // is_name_taken
#include "tests/golden_live/testing_support.hpp"

namespace golden_live {
namespace {

using test_support::content_of;
using test_support::entries_of;
using test_support::ScopedTempDir;

TEST(ReplaceFileAtomically, NamesItsTemporaryFileAfterTheFile) {
  struct Row {
    std::string_view name;
    bool temporary;
  };
  const Row rows[] = {
      {"list_empty.stdout.tmpAb3XyZ", true},  {"list_empty.stdout.tmp000000", true},
      {"list_empty.stdout.tmpAb3Xy", false},  {"list_empty.stdout.tmpAb3XyZ9", false},
      {"list_empty.stdout.tmpAb-XyZ", false}, {"list_empty.stdout.bakAb3XyZ", false},
      {"list_empty.stdouttmpAb3XyZ", false},  {"other.stdout.tmpAb3XyZ", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(is_temporary_name_for(row.name, "list_empty.stdout"), row.temporary) << row.name;
  }
}

TEST(ReplaceFileAtomically, WritesTheNewContentAndLeavesNothingBesideIt) {
  const ScopedTempDir dir;
  const auto path = dir.path() / "list_empty.stdout";
  ASSERT_FALSE(write_bytes(path, "0\nand a much longer old content\n"));
  ASSERT_FALSE(replace_file_atomically(path, "0 online live agents\n"));
  EXPECT_EQ(content_of(path), "0 online live agents\n");
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"list_empty.stdout"});
}

TEST(CreateFileAtomically, MakesAMissingFileAndLeavesOneThatIsThere) {
  const ScopedTempDir dir;
  const auto path = dir.path() / "list_empty.stdout";
  ASSERT_FALSE(create_file_atomically(path, "first\n"));
  EXPECT_EQ(content_of(path), "first\n");
  const std::error_code taken = create_file_atomically(path, "second\n");
  EXPECT_TRUE(is_name_taken(taken)) << taken.message();
  EXPECT_EQ(content_of(path), "first\n");
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"list_empty.stdout"});
}

TEST(ReplaceFileAtomically, LeftoversOfAKilledReplacementAreFoundAndRemoved) {
  const ScopedTempDir dir;
  for (const char* name : {"list_empty.stdout.tmpAb3XyZ", "context_save.exitcode.tmp0Q9zzz",
                           "list_empty.stdout", "notes.txt.tmpAb3XyZ", "list_empty.stdout.tmpAb"}) {
    ASSERT_FALSE(write_bytes(dir.path() / name, "x"));
  }
  std::filesystem::create_directory(dir.path() / "kept.stdout.tmpDIRDIR");
  const auto removed = remove_leftover_temporary_files(dir.path(), [](std::string_view name) {
    return name.ends_with(".stdout") || name.ends_with(".exitcode");
  });
  EXPECT_EQ(removed.size(), 2u);
  EXPECT_EQ(entries_of(dir.path()),
            (std::vector<std::string>{"kept.stdout.tmpDIRDIR", "list_empty.stdout",
                                      "list_empty.stdout.tmpAb", "notes.txt.tmpAb3XyZ"}));
}

TEST(ReplaceFileAtomically, AFailureLeavesEverythingAsItWas) {
  const ScopedTempDir dir;
  // No directory to write into.
  EXPECT_EQ(replace_file_atomically(dir.path() / "missing" / "golden", "x"),
            std::errc::no_such_file_or_directory);
  // A directory in the file's place: the rename fails after the temporary
  // file was written, which must go again.
  std::filesystem::create_directory(dir.path() / "golden");
  EXPECT_TRUE(replace_file_atomically(dir.path() / "golden", "x"));
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"golden"});
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "golden"));
}

// The old file is never written in place: a second name for it still reads
// the old content, as a reader that opened it before would.
TEST(ReplaceFileAtomically, RenamesAFreshFileOverTheOldOne) {
  const ScopedTempDir dir;
  const auto path = dir.path() / "golden";
  const auto other_name = dir.path() / "old";
  ASSERT_FALSE(write_bytes(path, "old\n"));
  std::filesystem::create_hard_link(path, other_name);
  ASSERT_FALSE(replace_file_atomically(path, "new\n"));
  EXPECT_EQ(content_of(path), "new\n");
  EXPECT_EQ(content_of(other_name), "old\n");
}

}  // namespace
}  // namespace golden_live
