#pragma once
/// Every environment variable the suite itself reads, each with its meaning
/// and what a bad value gets, and their readers. They are read through the
/// runner's settings seam (runner/settings.hpp), so a test replaces them
/// with `runner::ScopedProcessSettings` instead of changing the environment.
/// The runner's own settings are listed there.

#include <filesystem>
#include <optional>
#include <string>

#include "runner/settings.hpp"

namespace golden_live {

// clang-format off
inline constexpr runner::SettingSpec kLarkBinarySetting{
    .name = "LARK_BINARY",
    .meaning = "the path of the tool under test, used as given (even empty); under Bazel a relative path with a "
               "directory part (what `$(rootpath ...)` gives) is found in the runfiles",
    .when_bad = "unset or not valid UTF-8: the stand-in lark/lark under GOLDEN_LIVE_ROOT when that is set (only there), "
                "else in Bazel's runfiles, else the path fixed when the suite was built; found nowhere: every case "
                "fails naming where it looked"};
inline constexpr runner::SettingSpec kTempDirSetting{
    .name = "TMPDIR",
    .meaning = "without TEST_TMPDIR: the directory sandbox homes are made in; a relative path is taken from the "
               "working directory. Not read on Windows, where the system's temporary directory (GetTempPath: "
               "TMP, TEMP, USERPROFILE) is used",
    .when_bad = "unset or empty: /tmp"};
// Windows' own, which GetTempPath reads; the suite reads them only to name
// the directory where the system cannot give it.
inline constexpr runner::SettingSpec kWindowsTempSetting{
    .name = "TMP",
    .meaning = "Windows only: read by the system's GetTempPath, first, for the directory sandbox homes are made in. "
               "The suite reads it itself only when GetTempPath refuses it (over 260 characters), to name it",
    .when_bad = "a path GetTempPath refuses (over 260 characters): every case that makes a sandbox fails naming it; "
                "nothing is made elsewhere"};
inline constexpr runner::SettingSpec kWindowsTempFallbackSetting{
    .name = "TEMP",
    .meaning = "Windows only: as TMP, where TMP is unset",
    .when_bad = "as TMP"};
inline constexpr runner::SettingSpec kDriverTempDirSetting{
    .name = "TEST_TMPDIR",
    .meaning = "a test driver's (Bazel's) temporary directory: sandbox homes are made there, before TMPDIR",
    .when_bad = "unset or empty: TMPDIR"};
inline constexpr runner::SettingSpec kToolTimeoutSetting{
    .name = "GOLDEN_LIVE_TOOL_TIMEOUT",
    .meaning = "the longest one run of the tool may take, in seconds (\"2\", \"0.5\"); the run is then ended and the "
               "case fails",
    .when_bad = "unset or empty: no limit; not a positive number of at most 1000000, or not valid UTF-8: the suite "
                "stops with an error line"};
inline constexpr runner::SettingSpec kGoldenRootSetting{
    .name = "GOLDEN_LIVE_ROOT",
    .meaning = "the directory holding tests/golden/live (and, when LARK_BINARY is unset, the stand-in as lark/lark), "
               "in place of the project root fixed when the suite was built, so that a copied suite binary finds "
               "them; when set, the only place the golden files and the stand-in are looked for",
    .when_bad = "unset or empty: Bazel's runfiles, else the project root fixed when the suite was built; no "
                "tests/golden/live (or stand-in) under it: the golden cases (or every case) fail naming where they "
                "looked"};
// Bazel's runfiles, where a test finds the files it declared as data.
inline constexpr runner::SettingSpec kRunfilesDirSetting{
    .name = "TEST_SRCDIR",
    .meaning = "with TEST_WORKSPACE: the runfiles tree; golden files and the stand-in are looked for under "
               "<TEST_SRCDIR>/<TEST_WORKSPACE>/",
    .when_bad = "unset, empty or not valid UTF-8: the manifest, else the paths fixed when the suite was built"};
inline constexpr runner::SettingSpec kWorkspaceSetting{
    .name = "TEST_WORKSPACE",
    .meaning = "the main repository's name under the runfiles tree and in the manifest",
    .when_bad = "unset, empty or not valid UTF-8: the runfiles are not used"};
inline constexpr runner::SettingSpec kRunfilesManifestSetting{
    .name = "RUNFILES_MANIFEST_FILE",
    .meaning = "with TEST_WORKSPACE: a file of \"<runfile> <real path>\" lines (a carriage return at a line's end "
               "dropped), read when the runfiles tree does not hold a file",
    .when_bad = "unset, empty or not valid UTF-8: not used; unreadable, not a regular file, or holding a line over "
                "64 KiB: not used, with one warning on standard error naming it"};
inline constexpr runner::SettingSpec kGoldenUpdateSetting{
    .name = "GOLDEN_LIVE_UPDATE",
    .meaning = "\"1\": the golden cases rewrite golden files that differ from what the tool did, and the run lists "
               "them",
    .when_bad = "unset, empty or \"0\": no rewriting; any other value, or \"1\" under CI=true: the suite stops with "
                "an error line, status 101"};
inline constexpr runner::SettingSpec kPendingDirSetting{
    .name = "GOLDEN_LIVE_PENDING_DIR",
    .meaning = "a directory (made when missing) that receives, under the golden file's own name, what the tool did "
               "wherever a golden exit code or standard output differs, for a reviewer to copy over "
               "tests/golden/live; allowed under CI=true, as nothing in the golden tree is written; a file already "
               "there with other bytes, from another run, is not overwritten, and the run says so",
    .when_bad = "unset or empty: none; a directory that cannot be made or written, or one in the golden directory: "
                "the suite stops with an error line, status 101, before any case"};
inline constexpr runner::SettingSpec kCiSetting{
    .name = "CI",
    .meaning = "\"true\" on a CI machine: GOLDEN_LIVE_UPDATE is refused there",
    .when_bad = "any other value: not a CI machine"};
// clang-format on

/// The tool path LARK_BINARY gives, if it gives one.
std::optional<std::string> configured_tool_path();

/// The directory TEST_TMPDIR names, if it names one.
std::optional<std::filesystem::path> configured_driver_temp_dir();

/// The directory TMPDIR names, if it names one (read on POSIX only).
std::optional<std::filesystem::path> configured_tmpdir();

/// The directory TMP names, else the one TEMP names, if either names one
/// (read on Windows only, where the system refuses its temporary directory).
std::optional<std::filesystem::path> configured_windows_temp();

/// The directory GOLDEN_LIVE_ROOT names, if it names one.
std::optional<std::filesystem::path> configured_golden_root();

/// The directory GOLDEN_LIVE_PENDING_DIR names, if it names one.
std::optional<std::filesystem::path> configured_pending_dir();

/// The value of a runfiles setting (TEST_SRCDIR, TEST_WORKSPACE,
/// RUNFILES_MANIFEST_FILE) when it is set, valid UTF-8 and not empty.
std::optional<std::string> configured_runfiles_setting(const runner::SettingSpec& setting);

}  // namespace golden_live
