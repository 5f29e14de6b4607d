// Where sandbox homes go on Windows when the system refuses its temporary
// directory: a TMP over MAX_PATH characters.

#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "runner/settings.hpp"
#include "tests/golden_live/sandbox_home.hpp"
#include "tests/golden_live/testing_support.hpp"
#include "tests/golden_live/tree_removal.hpp"
#include "text/path_text.hpp"

namespace golden_live {
namespace {

using test_support::entries_of;
using test_support::ScopedEnv;
using test_support::ScopedTempDir;

std::set<std::string> sandbox_names_in(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const std::string& name : entries_of(directory)) {
    if (name.starts_with(".tmp")) names.insert(name);
  }
  return names;
}

// The entries of a directory past MAX_PATH, listed by the system in the
// form that lifts the limit (the C++ library's listing cannot); -1 when it
// cannot be listed.
int entry_count(const std::filesystem::path& directory) {
  const std::wstring pattern =
      LR"(\\?\)" + directory.lexically_normal().make_preferred().native() + L"\\*";
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return -1;
  int count = 0;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") ++count;
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return count;
}

// GetTempPath answers nothing for such a TMP (wine says
// ERROR_FILENAME_EXCED_RANGE): the case fails naming it, and no sandbox is
// made in the working directory, which an empty path would have become.
// Where a system takes the long path, the sandbox lies in it.
TEST(SandboxHomeOnWindows, ATempDirOverMaxPathIsUsedOrNamedButNeverReplaced) {
  const ScopedTempDir temp;
  const std::filesystem::path long_temp =
      temp.path() / std::string(120, 'a') / std::string(150, 'b');
  std::filesystem::create_directories(long_temp);
  ASSERT_GT(text::path_text(long_temp).size(), 260u);
  const std::filesystem::path here = std::filesystem::current_path();
  const std::set<std::string> before = sandbox_names_in(here);
  const ScopedEnv tmp("TMP", text::path_text(long_temp));
  const ScopedEnv temp_variable("TEMP", text::path_text(long_temp));
  const runner::ScopedProcessSettings settings(
      runner::fixed_settings({{"TMP", text::path_text(long_temp)}}));

  std::filesystem::path made;
  const std::string message = test_support::failure_of([&] { made = sandbox_home().path(); });

  EXPECT_EQ(sandbox_names_in(here), before) << "a sandbox was made in the working directory";
  if (message == "(no failure)") {
    EXPECT_EQ(made.parent_path(), long_temp);
  } else {
    EXPECT_TRUE(message.starts_with("a required result held an error: PathError { path: " +
                                    runner::debug_description(text::path_text(long_temp)) +
                                    ", err: Os { code: "))
        << message;
    EXPECT_EQ(entry_count(long_temp), 0);
  }
  // The scoped directory's own removal cannot take a path this long.
  EXPECT_FALSE(remove_tree(temp.path() / std::string(120, 'a')).has_value());
}

}  // namespace
}  // namespace golden_live
