#pragma once
/// Bazel's runfiles: where a file or directory that a test declared as data
/// lies when the test runs, found from the variables Bazel gives it.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace golden_live {

/// What Bazel tells a test about its runfiles; each absent when unset.
struct RunfilesEnvironment {
  std::optional<std::string> test_srcdir;  // TEST_SRCDIR: the runfiles tree
  std::optional<std::string> workspace;    // TEST_WORKSPACE: the main repository's name
  std::optional<std::string>
      manifest_file;  // RUNFILES_MANIFEST_FILE: "<runfile> <real path>" lines

  /// True when any of them is set: the suite runs under Bazel.
  bool any() const { return test_srcdir || workspace || manifest_file; }
};

/// The variables as the process has them (values that are not UTF-8 count
/// as unset).
RunfilesEnvironment runfiles_environment();

/// The longest manifest line read; a longer one makes the manifest unused.
inline constexpr std::size_t kRunfilesManifestMaxLine = 65536;

/// Where `path` (relative to the workspace root, as "tests/golden/live")
/// lies: `<TEST_SRCDIR>/<TEST_WORKSPACE>/<path>` when that exists, else the
/// manifest's entry for it, or for a directory the directory holding the
/// manifest's files under it. Nothing when neither knows it.
///
/// The manifest is read only when it is a regular file (a FIFO or a device
/// such as /dev/zero would hang the suite or fill its memory), a line at a
/// time, each at most `kRunfilesManifestMaxLine` bytes, a carriage return
/// at a line's end dropped. A manifest that cannot be used is ignored, with
/// one warning on standard error naming it and saying why.
std::optional<std::filesystem::path> find_runfile(std::string_view path,
                                                  const RunfilesEnvironment& environment);

/// Where the search above looks, for messages.
std::string runfile_places(std::string_view path, const RunfilesEnvironment& environment);

}  // namespace golden_live
