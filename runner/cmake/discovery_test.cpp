// runner_discover_tests, driven as a user drives it: a small project
// registers prebuilt executables, CTest lists and runs what it registered.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "json/json_reader.hpp"
#include "test_support/scoped_temp_dir.hpp"
#include "test_support/subprocess.hpp"

namespace {

namespace fs = std::filesystem;

struct Finished {
  int status = -1;
  std::string output;  // standard output and error together
};

// Runs `command` with its standard error joined to the output, or dropped.
Finished run_shell(const std::string& command, bool keep_errors = true) {
  // The redirection is text added to the end of the command, so the shell applies it to the last
  // command only. Pass one simple command, not a list or pipeline.
  test_support::ChildResult child =
      test_support::run_shell(command + (keep_errors ? " 2>&1" : " 2>/dev/null"));
  return {child.exit_code(), std::move(child.output)};
}

// The fixture's cases: the function each is written as, and its name.
struct FixtureCase {
  // Used only by fixture_line to find the registration in the source; the test names are built
  // from `name`.
  const char* identifier;
  const char* name;
};

// Kept by hand in step with discovery_fixture.cpp: a case added there needs an entry here, or the
// listed names no longer equal expected_names().
constexpr FixtureCase kFixtureCases[] = {
    {"semicolon", "semi;colon"},
    {"open_bracket", "[open bracket"},
    {"bracket_close", "close]=]bracket]"},
    {"comma", "comma,separated"},
    {"quotes", "\"double\" and 'single' quotes"},
    {"backslash", "back\\slash\\"},
    {"dollar", "${dollar} $ENV{HOME} $<CONFIG>"},
    {"hash", "# not a comment"},
    {"leading_dash", "-leading dash"},
    {"option_lookalike", "--list"},
    {"module_path", "module::path::case"},
    {"substring_of_module_path", "case"},
    {"non_ascii", "naïve café ✓"},
    {"ignored", "ignored;slow"},
    {"dropped", "dropped in the rebuild"},
};

// This case is registered twice, as a disabled test under "all/" and as a test that runs under
// "ignored/", so several checks treat it apart.
constexpr const char* kIgnoredName = "ignored;slow";
constexpr const char* kDroppedName = "dropped in the rebuild";
constexpr std::string_view kDisabledMark = " (Disabled)";
// Relative to PROJECT_ROOT. It serves both to open the source and to build the location expected
// in DEF_SOURCE_LINE.
constexpr const char* kFixtureSource = "runner/cmake/discovery_fixture.cpp";

// The line on which the fixture registers `identifier`.
unsigned fixture_line(const std::string& identifier) {
  std::ifstream source(fs::path(PROJECT_ROOT) / kFixtureSource);
  std::string line;
  for (unsigned number = 1; std::getline(source, line); ++number) {
    // The comma ends the identifier, so one that is merely the start of a longer identifier does
    // not match.
    if (line.starts_with("RUNNER_NAMED_CASE(" + identifier + ",")) return number;
  }
  // Lines count from 1, so 0 stands for "not found" and shows up as a location that does not
  // match.
  return 0;
}

// A scratch copy of the discovery project, configured against a copy of the
// fixture that a test may replace.
class DiscoveryProject : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the tests need no check of their
    // own.
    if (!test_support::has_posix_shell()) {
      GTEST_SKIP() << "POSIX only: configures and runs a CMake project through /bin/sh";
    }
    // Each test gets its own copy, because ANameThatNoLongerSelectsACaseFails overwrites the
    // executable and changes its time.
    fs::copy_file(AWKWARD_FIXTURE, awkward());
    const Finished configured =
        run_shell("cmake -S '" + std::string(DISCOVERY_PROJECT) + "' -B '" + build().string() +
                  "' -D 'RUNNER_CMAKE_DIR=" + RUNNER_CMAKE_DIR +
                  "' -D 'AWKWARD=" + awkward().string() + "' -D 'EMPTY=" + EMPTY_FIXTURE +
                  "' -D 'FIXTURE_SOURCE_ROOT=" + PROJECT_ROOT + "' " + generator_arguments());
    // A fatal failure here keeps the test body from running against a project that was not
    // configured.
    ASSERT_EQ(configured.status, 0) << configured.output;
  }

  // Extra cmake arguments for a derived fixture. SetUp runs after construction, so the override is
  // the one called; from a constructor it would not be.
  virtual std::string generator_arguments() const { return ""; }

  fs::path awkward() const { return dir_.file("awkward"); }
  fs::path build() const { return dir_.file("build"); }
  // `arguments` reaches the shell unquoted, so one string can hold several options, and callers
  // quote whatever the shell would expand.
  Finished ctest(const std::string& arguments, bool keep_errors = true) const {
    return run_shell("ctest --test-dir '" + build().string() + "' " + arguments, keep_errors);
  }

  // The registered test names in CTest's order (test number - 1), without
  // the mark CTest adds to a disabled test.
  std::vector<std::string> listed_names(const std::string& configuration = "") const {
    // -N lists the tests without running them.
    const Finished listed = ctest(configuration + " -N");
    EXPECT_EQ(listed.status, 0) << listed.output;
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < listed.output.size()) {
      std::size_t end = listed.output.find('\n', start);
      if (end == std::string::npos) end = listed.output.size();
      const std::string line = listed.output.substr(start, end - start);
      const std::size_t test = line.find("Test");
      // The first ": " is the one after the test number, so a name may hold another: "  Test #3:
      // broken: case discovery failed" yields "broken: case discovery failed".
      const std::size_t colon = line.find(": ");
      // The two leading spaces tell a test's line from CTest's "Test project" and "Total Tests"
      // lines.
      if (line.starts_with("  Test") && test != std::string::npos && colon != std::string::npos) {
        std::string name = line.substr(colon + 2);
        if (name.ends_with(kDisabledMark)) name.resize(name.size() - kDisabledMark.size());
        names.push_back(name);
      }
      // Steps over the newline. After a last line without one, start becomes size + 1 and the loop
      // ends.
      start = end + 1;
    }
    return names;
  }

  // Runs test number `index` (from 0) alone, verbosely.
  Finished run_test(std::size_t index) const {
    // CTest counts from 1, so index 4 becomes "-I 5,5". Selecting by number avoids -R, where the
    // brackets, dollars and backslashes in these names would be regex syntax. The index must come
    // from an unsorted listed_names().
    const std::string number = std::to_string(index + 1);
    return ctest("-V -I " + number + "," + number);
  }

  test_support::ScopedTempDir dir_{"discovery"};
};

// The 15 fixture cases, the ignored case's second registration and the one failing test of the
// broken target: 17 names. They come back sorted, so a caller sorts its own list before comparing.
std::vector<std::string> expected_names() {
  std::vector<std::string> names;
  for (const FixtureCase& fixture_case : kFixtureCases) {
    names.push_back(std::string("all/") + fixture_case.name);
  }
  names.push_back(std::string("ignored/") + kIgnoredName + " (slow)");
  names.push_back("broken: case discovery failed");
  std::ranges::sort(names);
  return names;
}

TEST_F(DiscoveryProject, ListsEveryCaseOnceUnderItsExactName) {
  std::vector<std::string> names = listed_names();
  // CTest lists in its own order, so both sides are sorted. Comparing whole vectors also catches a
  // name registered twice.
  std::ranges::sort(names);
  EXPECT_EQ(names, expected_names());
  // listed_names() strips the disabled mark, so the raw listing is needed to see it.
  const Finished listed = ctest("-N");
  EXPECT_NE(listed.output.find(std::string("all/") + kIgnoredName + " (Disabled)\n"),
            std::string::npos)
      << listed.output;
}

TEST_F(DiscoveryProject, EachTestRunsExactlyItsOwnCase) {
  const std::vector<std::string> names = listed_names();
  for (const FixtureCase& fixture_case : kFixtureCases) {
    const std::string test_name = std::string("all/") + fixture_case.name;
    if (test_name == std::string("all/") + kIgnoredName) continue;  // disabled, below
    const auto found = std::ranges::find(names, test_name);
    ASSERT_NE(found, names.end()) << test_name;
    const Finished run = run_test(static_cast<std::size_t>(found - names.begin()));
    EXPECT_EQ(run.status, 0) << run.output;
    // "case" is also the end of "module::path::case", so a selection by substring would run two
    // cases here and the count would differ.
    EXPECT_NE(run.output.find("running 1 test\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(std::string("test ") + fixture_case.name + " ... ok\n"),
              std::string::npos)
        << run.output;
  }
}

TEST_F(DiscoveryProject, IgnoredCasesAreDisabledUnlessIncluded) {
  const std::vector<std::string> names = listed_names();
  const auto disabled = std::ranges::find(names, std::string("all/") + kIgnoredName);
  ASSERT_NE(disabled, names.end());
  // CTest still accepts the number of a disabled test but reports it as not run.
  const Finished skipped = run_test(static_cast<std::size_t>(disabled - names.begin()));
  EXPECT_NE(skipped.output.find("Not Run (Disabled)"), std::string::npos) << skipped.output;

  // The second registration carries the ignore message in parentheses, which gives it a name of
  // its own.
  const auto included =
      std::ranges::find(names, std::string("ignored/") + kIgnoredName + " (slow)");
  ASSERT_NE(included, names.end());
  const Finished ran = run_test(static_cast<std::size_t>(included - names.begin()));
  EXPECT_EQ(ran.status, 0) << ran.output;
  EXPECT_NE(ran.output.find(std::string("test ") + kIgnoredName + " ... ok\n"), std::string::npos)
      << ran.output;
}

TEST_F(DiscoveryProject, AFailedListingRegistersOneFailingTestAndStopsNothingElse) {
  const std::vector<std::string> names = listed_names();
  const auto broken = std::ranges::find(names, "broken: case discovery failed");
  ASSERT_NE(broken, names.end());
  const Finished run = run_test(static_cast<std::size_t>(broken - names.begin()));
  EXPECT_NE(run.status, 0) << run.output;
  // The failing test has to say what went wrong, not merely fail.
  EXPECT_NE(run.output.find("listing the cases of"), std::string::npos) << run.output;
  // The awkward cases were registered all the same, and the target without
  // cases added none.
  EXPECT_EQ(names.size(), expected_names().size());
}

TEST_F(DiscoveryProject, ANameThatNoLongerSelectsACaseFails) {
  std::vector<std::string> names = listed_names();
  // The executable is replaced by a build without one case, with a time that
  // keeps the tests listed before.
  const auto listed_at = fs::last_write_time(awkward());
  fs::copy_file(AWKWARD_FIXTURE_REBUILT, awkward(), fs::copy_options::overwrite_existing);
  // The copy may carry a fresh time, which would have CTest list the executable again. An hour
  // before the old time rules that out.
  fs::last_write_time(awkward(), listed_at - std::chrono::hours(1));
  // The lists are compared unsorted, so this also shows that indexes into `names` still match
  // CTest's numbers.
  ASSERT_EQ(listed_names(), names);

  const auto stale = std::ranges::find(names, std::string("all/") + kDroppedName);
  ASSERT_NE(stale, names.end());
  const Finished run = run_test(static_cast<std::size_t>(stale - names.begin()));
  EXPECT_NE(run.status, 0) << run.output;
  // A run that selects no case must count as a failure, or a test whose case is gone would go on
  // passing.
  EXPECT_NE(run.output.find("running 0 tests"), std::string::npos) << run.output;

  // The other old tests still work against the replaced executable; only the dropped case's test
  // fails.
  const auto kept = std::ranges::find(names, "all/semi;colon");
  ASSERT_NE(kept, names.end());
  EXPECT_EQ(run_test(static_cast<std::size_t>(kept - names.begin())).status, 0);

  // A newer executable is listed again: the stale name is gone.
  fs::last_write_time(awkward(), fs::file_time_type::clock::now() + std::chrono::hours(1));
  names = listed_names();
  EXPECT_EQ(std::ranges::count(names, std::string("all/") + kDroppedName), 0);
  // 17 names less the dropped one: 16.
  EXPECT_EQ(names.size(), expected_names().size() - 1);
}

// CMake 3.25's CTest keeps DEF_SOURCE_LINE but shows it nowhere, so the
// registration file itself is read: each case's test carries the line of its
// own registration.
TEST_F(DiscoveryProject, EachTestIsDefinedWhereItsCaseIsRegistered) {
  // CTest lists the executable when it reads the build directory, so this run comes before the
  // registration file is opened.
  ASSERT_EQ(ctest("-N").status, 0);
  std::ifstream file(build() / "awkward_runner_cases_1_tests.cmake");
  const std::string registered{std::istreambuf_iterator<char>(file), {}};
  for (const FixtureCase& fixture_case : kFixtureCases) {
    // The test's name stands in brackets of some level: "[all/NAME]".
    const std::string quoted_name = std::string("[all/") + fixture_case.name + "]";
    // Declared outside the loop so that the matching line is still there after the break.
    std::string line;
    for (std::istringstream lines(registered); std::getline(lines, line);) {
      // The name may also stand in the command that adds the test; only the properties line
      // carries the location.
      if (line.starts_with("set_tests_properties(") &&
          line.find(quoted_name) != std::string::npos) {
        break;
      }
    }
    ASSERT_NE(line.find(quoted_name), std::string::npos) << fixture_case.name;
    const std::string location = std::string("DEF_SOURCE_LINE [[") + PROJECT_ROOT + "/" +
                                 kFixtureSource + ":" +
                                 std::to_string(fixture_line(fixture_case.identifier)) + "]]";
    EXPECT_NE(line.find(location), std::string::npos) << line;
  }
}

// The properties of one registered test, by name, from CTest's JSON view.
struct RegisteredTest {
  std::vector<std::string> command;
  // Kept as JSON values because their types differ: LABELS is an array, TIMEOUT a number.
  std::map<std::string, json::Value> properties;
};

// Output that does not parse, or has no "tests", gives an empty map, which the caller's size check
// catches. Tests that share a name merge into one entry, so a duplicate also lowers the size.
std::map<std::string, RegisteredTest> registered_tests(const Finished& shown) {
  std::map<std::string, RegisteredTest> tests;
  const auto parsed = json::parse(shown.output);
  const json::Value* document = std::get_if<json::Value>(&parsed);
  if (document == nullptr || document->find("tests") == nullptr) return tests;
  for (const json::Value& test : *document->find("tests")->as_array()) {
    RegisteredTest& registered = tests[*test.find("name")->as_string()];
    // A test without a command keeps an empty list.
    if (const json::Value* command = test.find("command")) {
      for (const json::Value& argument : *command->as_array()) {
        registered.command.push_back(*argument.as_string());
      }
    }
    for (const json::Value& property : *test.find("properties")->as_array()) {
      registered.properties[*property.find("name")->as_string()] = *property.find("value");
    }
  }
  return tests;
}

// `value` must be an array that holds only strings.
std::vector<std::string> strings(const json::Value& value) {
  std::vector<std::string> items;
  for (const json::Value& item : *value.as_array()) items.push_back(*item.as_string());
  return items;
}

TEST_F(DiscoveryProject, CommandsAndPropertiesFollowTheCallThatRegisteredThem) {
  // Standard error is dropped because a warning mixed into the output would break the JSON.
  const Finished shown = ctest("--show-only=json-v1", false);
  ASSERT_EQ(shown.status, 0) << shown.output;
  const auto tests = registered_tests(shown);
  ASSERT_EQ(tests.size(), expected_names().size()) << shown.output;

  for (const FixtureCase& fixture_case : kFixtureCases) {
    const RegisteredTest& test = tests.at(std::string("all/") + fixture_case.name);
    // The "--" ends the options, so names such as "--list" and "-leading dash" are taken as names.
    const std::vector<std::string> expected_command = {
        awkward().string(), "--exact", "--test-threads", "1", "--", fixture_case.name};
    EXPECT_EQ(test.command, expected_command);
    // Comparing with a std::string compares the text; two char pointers would compare addresses.
    EXPECT_EQ(test.properties.contains("DISABLED"), fixture_case.name == std::string(kIgnoredName))
        << fixture_case.name;
    EXPECT_FALSE(test.properties.contains("LABELS")) << fixture_case.name;
  }

  const RegisteredTest& included = tests.at(std::string("ignored/") + kIgnoredName + " (slow)");
  const std::vector<std::string> included_command = {
      awkward().string(),  "--exact", "--test-threads", "1",
      "--include-ignored", "--",      kIgnoredName};
  EXPECT_EQ(included.command, included_command);
  EXPECT_FALSE(included.properties.contains("DISABLED"));
  EXPECT_EQ(strings(included.properties.at("LABELS")),
            (std::vector<std::string>{"awkward", "slow"}));  // CTest sorts them
  EXPECT_EQ(strings(included.properties.at("ENVIRONMENT")),
            (std::vector<std::string>{"FROM_DISCOVERY=1", "SECOND=2"}));
  EXPECT_EQ(included.properties.at("TIMEOUT"), json::Value{json::Number{"7.0"}});
  // The runner's own limit comes first, so its report names the hung case.
  EXPECT_EQ(strings(included.properties.at("ENVIRONMENT_MODIFICATION")),
            (std::vector<std::string>{"RUNNER_CASE_TIMEOUT=set:6.300"}));
  EXPECT_EQ(included.properties.at("COST"), json::Value{json::Number{"3.0"}});
}

// The same project under a generator that builds each configuration apart.
class MultiConfigDiscoveryProject : public DiscoveryProject {
 protected:
  // The inner quotes keep the generator's name, which has a space, one shell word.
  std::string generator_arguments() const override { return "-G 'Ninja Multi-Config'"; }
};

TEST_F(MultiConfigDiscoveryProject, EachConfigurationRegistersTheCasesOfItsOwnBuild) {
  std::vector<std::string> debug = listed_names("-C Debug");
  std::ranges::sort(debug);
  EXPECT_EQ(debug, expected_names());
  // Release's awkward has no cases; without -C CTest reads the default, Debug.
  EXPECT_EQ(listed_names("-C Release"), std::vector<std::string>{"broken: case discovery failed"});
  std::vector<std::string> unnamed = listed_names();
  std::ranges::sort(unnamed);
  EXPECT_EQ(unnamed, debug);

  // The anchors leave out "all/module::path::case", and the single quotes keep the dollar sign
  // from the shell.
  const Finished run = ctest("-C Debug -R '^all/case$'");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("tests passed, 0 tests failed out of 1\n"), std::string::npos)
      << run.output;
  // A configuration the project does not have must fail visibly instead of passing with no tests
  // run.
  const Finished unknown = ctest("-C Nightly");
  EXPECT_NE(unknown.status, 0) << unknown.output;
  EXPECT_NE(unknown.output.find("awkward_NOT_AVAILABLE"), std::string::npos) << unknown.output;
}

}  // namespace
