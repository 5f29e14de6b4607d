#pragma once
/// Every environment variable the runner reads, each with its meaning and
/// what a bad value gets, and the one seam they are all read through.
///
/// Nothing else in the runner looks at the process environment: a reader
/// asks `Settings` for one of the entries below, and a test puts a `Settings`
/// of its own in place of the environment instead of changing it. A new
/// setting is one more entry here plus the reader that interprets it.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace runner {

/// One environment variable the runner reads.
struct SettingSpec {
  std::string_view name;
  std::string_view meaning;
  std::string_view when_bad;  // what a value that does not fit gets
};

// clang-format off
// Command-line fallbacks, read while the options are checked (cli/options.cpp).
inline constexpr SettingSpec kUnstableSetting{
    .name = "RUNNER_UNSTABLE",
    .meaning = "present with any value: `-Z unstable-options` is accepted",
    .when_bad = "not valid UTF-8: as unset, so -Z is refused"};
inline constexpr SettingSpec kNoCaptureSetting{
    .name = "RUNNER_NOCAPTURE",
    .meaning = "without a capture flag, present and not \"0\" (even empty): case output is not captured",
    .when_bad = "not valid UTF-8: as unset, output is captured"};
inline constexpr SettingSpec kShuffleSetting{
    .name = "RUNNER_SHUFFLE",
    .meaning = "with unstable options and no --shuffle, present and not \"0\": the cases run shuffled",
    .when_bad = "not valid UTF-8: as unset"};
inline constexpr SettingSpec kShuffleSeedSetting{
    .name = "RUNNER_SHUFFLE_SEED",
    .meaning = "with unstable options and no --shuffle-seed: the shuffle seed, an unsigned 64-bit number",
    .when_bad = "not a number: the run stops with status 101; not valid UTF-8: as unset"};
inline constexpr SettingSpec kTimeUnitSetting{
    .name = "RUNNER_TIME_UNIT",
    .meaning = "with --report-time or --ensure-time: `WARN,CRITICAL` milliseconds for unit tests",
    .when_bad = "malformed: the run stops with status 101; not valid UTF-8: the defaults"};
inline constexpr SettingSpec kTimeIntegrationSetting{
    .name = "RUNNER_TIME_INTEGRATION",
    .meaning = "the same for integration tests",
    .when_bad = "as RUNNER_TIME_UNIT"};
inline constexpr SettingSpec kTimeDocSetting{
    .name = "RUNNER_TIME_DOC",
    .meaning = "the same for documentation examples",
    .when_bad = "as RUNNER_TIME_UNIT"};
// The run itself.
inline constexpr SettingSpec kWorkerCountSetting{
    .name = "RUNNER_THREADS",
    .meaning = "without --test-threads: how many cases run at once (default: the processor count)",
    .when_bad = "not a whole number of at least 1, or not valid UTF-8: the run stops with status 101"};
inline constexpr SettingSpec kBacktraceSetting{
    .name = "RUNNER_BACKTRACE",
    .meaning = "present and not \"0\": a failure report ends with a backtrace instead of the one-time note",
    .when_bad = "not valid UTF-8: as unset"};
inline constexpr SettingSpec kMinStackSetting{
    .name = "RUNNER_MIN_STACK",
    .meaning = "stack size of case threads in bytes (default 2 MiB; at least 64 KiB, a smaller value gives 64 KiB)",
    .when_bad = "not a whole number, or not valid UTF-8: the default"};
inline constexpr SettingSpec kCaseTimeoutSetting{
    .name = "RUNNER_CASE_TIMEOUT",
    .meaning = "seconds (`2`, `0.5`) a case may run: one still running that long after its start is reported failed "
               "with its thread's stack, its cancellation (runner/cancellation.hpp) is requested, the run goes on "
               "without it, and the process exits with status 101 without waiting for it",
    .when_bad = "not a positive number of seconds, or not valid UTF-8: an `error:` line naming it, status 101, before "
                "any case"};
inline constexpr SettingSpec kRetriesSetting{
    .name = "RUNNER_RETRIES",
    .meaning = "how often a failed case runs again, in the same process (unset, empty or \"0\": never); a hung or "
               "crashed case never does. A case that passes on a later attempt is flaky: it counts as passed, its "
               "result line says on which attempt it passed, the summary counts flaky cases, and the JSON and JUnit "
               "reports keep each failed attempt with its output",
    .when_bad = "not a whole number, or not valid UTF-8: an `error:` line naming it, status 101, before any case"};
inline constexpr SettingSpec kFlakyFailsSetting{
    .name = "RUNNER_FLAKY_FAILS",
    .meaning = "\"1\": with RUNNER_RETRIES, a flaky case fails the run (it is still reported as a flaky pass); "
               "unset, empty or \"0\": a flaky case passes",
    .when_bad = "any other value, or not valid UTF-8: an `error:` line naming it, status 101, before any case"};
// The reports a CI system reads (cli/ci_reports.cpp); none changes the console's report.
inline constexpr SettingSpec kJunitDetailSetting{
    .name = "RUNNER_JUNIT_DETAIL",
    .meaning = "\"1\": the JUnit document (--format junit, XML_OUTPUT_FILE) gives each failure a one-line message "
               "and a body that starts with it and holds the whole failure text, each test case its file and line "
               "(where it failed, else where it was registered) and its real duration, and lists ignored cases as "
               "skipped with their reason; unset, empty or \"0\": the plain document",
    .when_bad = "any other value, or not valid UTF-8: the run stops with an error line, status 101, before any case"};
inline constexpr SettingSpec kAnnotateSetting{
    .name = "RUNNER_ANNOTATE",
    .meaning = "\"github\": each failed case becomes a GitHub Actions error annotation on standard error (the first "
               "10, then one warning counting the rest), and a job summary is appended to GITHUB_STEP_SUMMARY; "
               "standard output stays as it is; unset or empty: none",
    .when_bad = "any other value, or not valid UTF-8: the run stops with an error line, status 101, before any case"};
inline constexpr SettingSpec kGithubWorkspaceSetting{
    .name = "GITHUB_WORKSPACE",
    .meaning = "with RUNNER_ANNOTATE=github: the repository's root; an annotation's absolute file path under it is "
               "made relative to it",
    .when_bad = "unset, empty or not valid UTF-8: paths are shown as the failure names them"};
inline constexpr SettingSpec kStepSummarySetting{
    .name = "GITHUB_STEP_SUMMARY",
    .meaning = "with RUNNER_ANNOTATE=github: the file a Markdown summary of the run is appended to (counts, failed "
               "cases with their first lines, the five slowest), one table across the processes of a step",
    .when_bad = "unset or empty: no summary; not valid UTF-8: the run stops with status 101; a file that cannot be "
                "appended to: an error line naming the variable and the path (before any case when it cannot be "
                "made), status 101"};
// A test driver such as Bazel (cli/test_protocol.cpp); none changes the command line.
inline constexpr SettingSpec kTestTimeoutSetting{
    .name = "TEST_TIMEOUT",
    .meaning = "the driver's limit for the whole run, in seconds; without RUNNER_CASE_TIMEOUT the run gets a deadline "
               "a little before it (a tenth earlier, 1 to 30 s), where every case still running is reported as "
               "RUNNER_CASE_TIMEOUT reports one, so the reports are whole before the driver's SIGTERM",
    .when_bad = "not a positive whole number, or not valid UTF-8: an `error:` line naming it, status 101, before any "
                "case"};
inline constexpr SettingSpec kTotalShardsSetting{
    .name = "TEST_TOTAL_SHARDS",
    .meaning = "with TEST_SHARD_INDEX: the selected cases are split into this many shards (the cases at positions "
               "index, index + total, ... of the selection), and only one runs",
    .when_bad = "not a whole number of at least 1, set without TEST_SHARD_INDEX, or not valid UTF-8: the run stops "
                "with status 101"};
inline constexpr SettingSpec kShardIndexSetting{
    .name = "TEST_SHARD_INDEX",
    .meaning = "with TEST_TOTAL_SHARDS: the shard to run, counted from 0",
    .when_bad = "not a whole number below TEST_TOTAL_SHARDS, set without it, or not valid UTF-8: the run stops with "
                "status 101"};
inline constexpr SettingSpec kShardStatusFileSetting{
    .name = "TEST_SHARD_STATUS_FILE",
    .meaning = "with a shard: a file touched before any case runs, saying the runner shards",
    .when_bad = "empty or not valid UTF-8: the run stops with status 101; a file that cannot be made: an error line "
                "naming the variable and the path, status 101"};
inline constexpr SettingSpec kXmlOutputFileSetting{
    .name = "XML_OUTPUT_FILE",
    .meaning = "a file the run's JUnit report is written to (what `--format junit` prints), whatever the console's "
               "format: put in place whole, by a rename, when the run finishes or is interrupted",
    .when_bad = "empty or not valid UTF-8: the run stops with status 101; a file that cannot be written: an error "
                "line naming the variable and the path (before any case when it cannot be made), status 101"};
inline constexpr SettingSpec kPrematureExitFileSetting{
    .name = "TEST_PREMATURE_EXIT_FILE",
    .meaning = "a file made before any case runs and removed when the runner ends normally, so a crash or an exit "
               "from inside a case leaves it",
    .when_bad = "empty or not valid UTF-8: the run stops with status 101; a file that cannot be made or removed: an "
                "error line naming the variable and the path, status 101"};
inline constexpr SettingSpec kTestFilterSetting{
    .name = "TESTBRIDGE_TEST_ONLY",
    .meaning = "one more filter a case must match, as a filter on the command line does (with --exact, exactly); "
               "empty: none",
    .when_bad = "not valid UTF-8, or matching no case name at all (a typo, a glob): the run stops with status 101 "
                "and an error line naming the value"};
// Colour (terminfo.cpp); these are taken as raw bytes.
inline constexpr SettingSpec kTermSetting{
    .name = "TERM",
    .meaning = "the terminal whose compiled description colours the report",
    .when_bad = "unset or naming no description: no colour, unless MSYSCON says mintty"};
inline constexpr SettingSpec kTerminfoSetting{
    .name = "TERMINFO",
    .meaning = "a directory searched first for terminal descriptions",
    .when_bad = "a directory that does not exist is skipped"};
inline constexpr SettingSpec kTerminfoDirsSetting{
    .name = "TERMINFO_DIRS",
    .meaning = "`:`-separated directories searched instead of ~/.terminfo and the system ones; an empty entry means "
               "/usr/share/terminfo",
    .when_bad = "directories that do not exist are skipped"};
inline constexpr SettingSpec kHomeSetting{
    .name = "HOME",
    .meaning = "the home directory whose .terminfo is searched",
    .when_bad = "unset: the home directory of the process's account in /etc/passwd; an account only a network "
                "directory knows: no ~/.terminfo is searched"};
inline constexpr SettingSpec kMsysconSetting{
    .name = "MSYSCON",
    .meaning = "\"mintty.exe\": a TERM with no description gets the built-in eight-colour one",
    .when_bad = "any other value: no such fallback"};
// clang-format on

/// One environment setting as read: absent, present but not valid UTF-8, or
/// present with a usable value.
struct EnvSetting {
  enum class State { absent, not_unicode, present };
  State state = State::absent;
  std::string value;  // the raw bytes; usable text only when `present`

  bool is_present() const { return state == State::present; }
};

/// Where settings come from: the raw bytes of the variable `name`, nothing
/// when it is unset.
using SettingSource = std::function<std::optional<std::string>(std::string_view name)>;

/// The process environment as a source, except that an unset HOME answers the
/// home directory of the process's account in /etc/passwd, as for a login.
/// The runner never changes its own environment, so reading it from case
/// threads is safe.
SettingSource process_environment();

/// Reads the settings above from one source.
class Settings {
 public:
  explicit Settings(SettingSource source) : source_(std::move(source)) {}

  /// The setting with whether it is usable text.
  EnvSetting read(const SettingSpec& setting) const;
  /// The value when it is set and valid UTF-8; a value that is not UTF-8
  /// counts as unset.
  std::optional<std::string> text(const SettingSpec& setting) const;
  /// The raw bytes when set, for paths and terminal names, which need not be
  /// UTF-8.
  std::optional<std::string> bytes(const SettingSpec& setting) const;

 private:
  SettingSource source_;
};

/// Settings holding exactly `variables`, for tests.
Settings fixed_settings(std::map<std::string, std::string, std::less<>> variables);

/// Settings holding at most the one variable `name`: set to `value`, or unset
/// when there is none. For tests.
Settings one_setting(std::string_view name, std::optional<std::string> value);

/// The settings the process runs with: the process environment, unless a
/// `ScopedProcessSettings` has put others in its place.
const Settings& process_settings();

/// Puts `settings` in the place of the process environment while alive, so
/// a test sees the run it sets up without touching the real environment.
/// Create it before any case thread starts and let it end after they ended.
class ScopedProcessSettings {
 public:
  explicit ScopedProcessSettings(Settings settings);
  ~ScopedProcessSettings();
  ScopedProcessSettings(const ScopedProcessSettings&) = delete;
  ScopedProcessSettings& operator=(const ScopedProcessSettings&) = delete;

 private:
  Settings settings_;
  const Settings* previous_;
};

}  // namespace runner
