// Runs the built lark binary in a throw-away home for every command it
// offers, the refusals included.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "child_process/child.hpp"
#include "lark/process_probe.hpp"
#include "lark/test_process.hpp"
#include "test_support/scoped_temp_dir.hpp"
#include "text/path_text.hpp"

namespace lark {
namespace {
namespace fs = std::filesystem;
using testing::ProcessResult;

// Used both in the records and in the expected output, so that the start time can be compared
// exactly.
constexpr const char* kStarted = "2026-05-10T14:00:00Z";

// Binary mode keeps line endings as they were written. A file that cannot be opened reads as an
// empty string, so a missing file shows up as a mismatch with the expected text.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The parents come first, since a stream does not create directories. An existing file is
// truncated, and the temporary stream is closed at the end of its statement, so the text is in the
// file before a child process is started.
void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Builds a complete record in which only pid and state vary. The state is spliced in without
// escaping, so it must not contain quotes, backslashes or control characters.
std::string record_text(long pid, const std::string& state = "live") {
  return R"({"lark_id":"x","started":")" + std::string(kStarted) + R"(","mode":"test","pid":)" +
         std::to_string(pid) + R"(,"session_id":"sess-1","state":")" + state +
         R"(","parent_pid":null,"parent_id":null,"agent_id":null,"cwd":null})";
}

// A process id that no process has: above any pid_max the kernel allows.
constexpr long kDeadPid = INT_MAX;

// A sandbox: <root>/home is HOME, <root>/home/.qzt the data home and
// <root>/home/repo the working directory. Everything lark writes must stay
// below <root>, which is removed afterwards.
class Lark : public ::testing::Test {
 protected:
  // Only home and repo are created. The data home is left absent, so a test can tell whether a
  // command made it.
  void SetUp() override {
    home_ = root_ / "home";
    data_ = home_ / ".qzt";
    repo_ = home_ / "repo";
    fs::create_directories(repo_);
  }

  // Puts the executable before the given words and picks the environment. A test that fills
  // environment_ replaces all three default variables, not just the ones it names.
  testing::ProcessSpec spec(const std::vector<std::string>& arguments) const {
    testing::ProcessSpec spec;
    spec.argv.push_back(LARK_EXECUTABLE);
    spec.argv.insert(spec.argv.end(), arguments.begin(), arguments.end());
    spec.environment = environment_;
    if (spec.environment.empty()) {
      spec.environment = {"HOME=" + text::path_text(home_), "USERPROFILE=" + text::path_text(home_),
                          "QZT_HOME=" + text::path_text(data_)};
    }
    spec.working_dir = repo_;
    return spec;
  }

  ProcessResult run(const std::vector<std::string>& arguments) const {
    return testing::run_process(spec(arguments));
  }

  // Every path below the sandbox root, with forward slashes, to tell what a
  // run created.
  std::set<std::string> tree() const {
    // The set sorts the paths, so two snapshots are equal whatever order the iterator visits them
    // in. Only names are recorded: a file whose contents changed looks the same here and needs its
    // own check.
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      // A u8string holds char8_t and does not convert to std::string, so its bytes are copied
      // through iterators. The result is UTF-8 on every platform.
      const std::u8string relative = fs::relative(entry.path(), root_).generic_u8string();
      paths.emplace(relative.begin(), relative.end());
    }
    return paths;
  }

  // Joined one part at a time, as lark joins them, so that the text of the
  // path is what lark prints on every platform.
  fs::path context_file(const std::string& id) const {
    return data_ / "psyches" / "tracked" / "agents" / id / "live_context.md";
  }
  void save_context(const std::string& id, const std::string& text) const {
    write_text(context_file(id), text);
  }
  // Writes the record and, if asked, an empty "ready" file beside it. Passing false does not
  // remove a marker that an earlier call left for the same id.
  void write_record(const std::string& id, const std::string& text, bool ready) const {
    write_text(data_ / "larkery" / id / "info.json", text);
    if (ready) write_text(data_ / "larkery" / id / "ready", "");
  }
  // Built on repo_, the working directory that spec gives each run, and not on the data home.
  fs::path registry() const { return repo_ / ".claude" / "LIVE_AGENT_IDS.json"; }

  // Must stay declared before root_: members are initialised in declaration order, and root_
  // refers to the path this object holds.
  test_support::ScopedTempDir sandbox_{"lark_cli"};
  // Everything lark writes must stay below root_.
  const fs::path& root_ = sandbox_.path();
  fs::path home_, data_, repo_;
  std::vector<std::string> environment_;  // empty: the sandbox's own
};

// What a run should give. The words in arguments serve expect_run only as a label in failure
// messages, so many tests put a short description there, such as "no registry", in place of the
// real command line.
struct Expected {
  std::vector<std::string> arguments;
  int exit_code;
  std::string out;
  std::string err;
};

// Compares the exit code and both streams exactly. These are EXPECT checks, so a wrong exit code
// does not hide a wrong output, and the error stream is added to the first message because it
// tends to say why.
void expect_run(const ProcessResult& result, const Expected& expected) {
  std::string command;
  // The brackets keep blank and empty words visible in the message: " 60" is shown as [ 60] and an
  // empty operand as [].
  for (const auto& word : expected.arguments) command += " [" + word + "]";
  EXPECT_EQ(result.exit_code, expected.exit_code) << command << "\n" << result.err;
  EXPECT_EQ(result.out, expected.out) << command;
  EXPECT_EQ(result.err, expected.err) << command;
}

TEST_F(Lark, RefusesMissingAndUnknownSubcommandsAndOperandsWithUsage) {
  // The usage line follows the level that refused: the program for a wrong first word, "live" for
  // a wrong second one, and the command itself for its operands. Names are matched with their
  // case, so "LIST" is unknown.
  const std::vector<Expected> cases = {
      {{}, 2, "", "error: a subcommand is required\n\nUsage: lark <COMMAND>\n"},
      {{"nope"}, 2, "", "error: unrecognized subcommand 'nope'\n\nUsage: lark <COMMAND>\n"},
      {{"live"}, 2, "", "error: a subcommand is required\n\nUsage: lark live <COMMAND>\n"},
      {{"live", "foobar"},
       2,
       "",
       "error: unrecognized subcommand 'foobar'\n\nUsage: lark live <COMMAND>\n"},
      {{"live", "LIST"},
       2,
       "",
       "error: unrecognized subcommand 'LIST'\n\nUsage: lark live <COMMAND>\n"},
      {{"live", "list", "--bogus"},
       2,
       "",
       "error: unexpected argument '--bogus' found\n\nUsage: lark live list [--all]\n"},
      {{"live", "list-psyches", "x"},
       2,
       "",
       "error: unexpected argument 'x' found\n\nUsage: lark live list-psyches\n"},
      {{"live", "pulse-wait"},
       2,
       "",
       "error: the following required arguments were not provided: <SECONDS>\n\n"
       "Usage: lark live pulse-wait <SECONDS>\n"},
      {{"live", "context-save", "testid"},
       2,
       "",
       "error: the following required arguments were not provided: <SUMMARY>\n\n"
       "Usage: lark live context-save <ID> <SUMMARY>\n"},
      {{"live", "psyche-download", "a", "b"},
       2,
       "",
       "error: unexpected argument 'b' found\n\nUsage: lark live psyche-download <ID>\n"},
      {{"live", "fork"},
       2,
       "",
       "error: the following required arguments were not provided: <SRC> <NEW>\n\n"
       "Usage: lark live fork <SRC> <NEW>\n"},
      {{"live", "pick-spec", "--resolve"},
       2,
       "",
       "error: a value is required for '--resolve <ID>' but none was supplied\n\n"
       "Usage: lark live pick-spec [--resolve <ID>]\n"},
      {{"live", "pick-spec", "--all"},
       2,
       "",
       "error: unexpected argument '--all' found\n\nUsage: lark live pick-spec [--resolve <ID>]\n"},
  };
  // One snapshot covers all the cases, so none of these refusals may leave even an empty directory
  // behind.
  const auto before = tree();
  for (const auto& expected : cases) expect_run(run(expected.arguments), expected);
  EXPECT_EQ(tree(), before);
}

TEST_F(Lark, ListWithNoAgentSaysSoAndCreatesNothing) {
  const auto before = tree();
  // An empty list is a success. The count goes to standard output and the hint to standard error,
  // and the hint is gone once --all is given. The data home does not exist at this point, and
  // listing must not create it.
  expect_run(run({"live", "list"}), {{"list"},
                                     0,
                                     "0 online live agents\n",
                                     "No online live agents. Pass --all to include offline.\n"});
  expect_run(run({"live", "list", "--all"}), {{"list", "--all"}, 0, "0 live agents\n", ""});
  EXPECT_EQ(tree(), before);
}

TEST_F(Lark, ListShowsOnlyAgentsThatAreLiveReadyAndRunning) {
  // The test's own process is certain to be running while the child looks for it, so its id stands
  // for a live agent.
  const long self = this_process_id();
  // alpha meets all three conditions, and each of the next three records breaks exactly one of
  // them, so a condition that is no longer checked lets a known name through.
  write_record("alpha", record_text(self), true);
  write_record("beta", record_text(kDeadPid), true);  // its process is gone
  write_record("gamma", record_text(self), false);    // not ready yet
  write_record("delta", record_text(self, "stopped"), true);
  fs::create_directories(data_ / "larkery/notes");  // no record at all
  const std::string pid = std::to_string(self);
  expect_run(run({"live", "list"}), {{"list"}, 0, "alpha\t" + pid + "\t" + kStarted + "\n", ""});
  // With --all a fourth column gives the state, and an agent that fails any one condition is
  // simply offline. The order is by id, so delta comes before gamma although it was written later;
  // notes has no record and is absent.
  expect_run(
      run({"live", "list", "--all"}),
      {{"list", "--all"},
       0,
       "alpha\t" + pid + "\t" + kStarted + "\tonline\n" + "beta\t" + std::to_string(kDeadPid) +
           "\t" + kStarted + "\toffline\n" + "delta\t" + pid + "\t" + kStarted + "\toffline\n" +
           "gamma\t" + pid + "\t" + kStarted + "\toffline\n",
       ""});
}

TEST_F(Lark, ListRefusesBrokenLiveRecords) {
  // Each pair is a record and the reason expected for it. A missing member gets the same message
  // as one of the wrong type, as {"pid":12} shows for the state. A pid of 1e3 is refused although
  // it equals 1000, and 99999999999 is far above 2147483647, the largest 32-bit int.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{", "EOF while parsing an object at line 1 column 2"},
      {"[]", "not a JSON object"},
      {R"({"pid":12})", "\"state\" must be a string"},
      // pid 0 or a negative pid would make the liveness probe ask about a
      // whole process group.
      {R"({"state":"live","pid":0,"started":"x"})",
       "\"pid\" of a live agent must be a positive integer"},
      {R"({"state":"live","pid":-1,"started":"x"})",
       "\"pid\" of a live agent must be a positive integer"},
      {R"({"state":"live","pid":"12","started":"x"})",
       "\"pid\" of a live agent must be a positive integer"},
      {R"({"state":"live","pid":1.5,"started":"x"})",
       "\"pid\" of a live agent must be a positive integer"},
      {R"({"state":"live","pid":1e3,"started":"x"})",
       "\"pid\" of a live agent must be a positive integer"},
      {R"({"state":"live","pid":99999999999,"started":"x"})",
       "\"pid\" of a live agent must be a positive integer"},
      {R"({"state":"live","pid":12})", "\"started\" of a live agent must be a string"},
  };
  const fs::path info = data_ / "larkery" / "doyle" / "info.json";
  for (const auto& [text, reason] : cases) {
    // The same id is overwritten on each pass, so there is one broken record at a time and the
    // message can only be about that one.
    write_record("doyle", text, true);
    expect_run(run({"live", "list"}),
               {{"list", text},
                1,
                "",
                "invalid live record " + text::path_text(info) + ": " + reason + "\n"});
  }
  // The file has to go before a directory can take its name. The refusal is then about the kind of
  // file and no longer about its text.
  fs::remove(info);
  fs::create_directories(info);
  expect_run(run({"live", "list"}),
             {{"list", "directory"},
              1,
              "",
              "invalid live record " + text::path_text(info) + ": not a regular file\n"});
}

TEST_F(Lark, ListPsychesNamesTheAgentsWithASavedContext) {
  // The notice goes to standard error, so a script that reads the names from standard output gets
  // none.
  expect_run(run({"live", "list-psyches"}), {{"list-psyches"}, 0, "", "No psyche agents.\n"});
  // zeta is saved before alpha but expected after it, which shows that the names are sorted and
  // not listed in order of creation.
  save_context("zeta", "z");
  save_context("alpha", "a");
  fs::create_directories(data_ / "psyches/tracked/agents/empty");  // nothing saved in it
  // This entry has two reasons to be left out: its name starts with a dot, and its live_context.md
  // is a directory.
  fs::create_directories(data_ / "psyches/tracked/agents/.hidden/live_context.md");
  expect_run(run({"live", "list-psyches"}), {{"list-psyches"}, 0, "alpha\nzeta\n", ""});
}

TEST_F(Lark, PulseWaitRefusesPeriodsBelowAMinuteAndWhatIsNoNumber) {
  // Numbers that are too small and texts that are no plain number get the same message. 59 is the
  // value just below the limit; 60.5 and 6e1 are at least 60 in value but are not written as whole
  // numbers, and blanks around 60 are not trimmed.
  for (const std::string period :
       {"10", "59", "0", "-60", "60.5", "6e1", " 60", "60 ", "abc", ""}) {
    expect_run(run({"live", "pulse-wait", period}),
               {{"pulse-wait", period}, 1, "", "Minimum pulse period is 60 seconds\n"});
  }
  // This one is all digits and above the minimum, but larger than 18446744073709551615, the most
  // 64 bits can hold, so it gets a message of its own that repeats the operand.
  expect_run(
      run({"live", "pulse-wait", "99999999999999999999"}),
      {{"pulse-wait", "huge"}, 1, "", "pulse period too long: 99999999999999999999 seconds\n"});
}

TEST_F(Lark, PulseWaitWithAValidPeriodKeepsWaiting) {
  // Started in the background, because run would return only once the command had ended.
  testing::RunningProcess waiting(spec({"live", "pulse-wait", "60"}));
  // A period it refused or skipped would end the process at once.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // ASSERT stops the test here if the process has already gone, since ending it would then prove
  // nothing.
  ASSERT_TRUE(waiting.running());
  waiting.end();
  EXPECT_FALSE(waiting.running());
}

TEST_F(Lark, ContextSaveCreatesTheFileWithItsDirectoriesAndReplacesAnOldOne) {
  // Makes sure the next command starts without a data home, so that its success shows it created
  // every directory on the way.
  ASSERT_FALSE(fs::exists(data_));
  expect_run(run({"live", "context-save", "testid", "inline-summary"}),
             {{"context-save"}, 0, "", ""});
  EXPECT_EQ(read_text(context_file("testid")), "inline-summary\n");

  // A line break, quotes and a three-byte character (E2 82 AC) must all pass through the argument
  // and the file unchanged. The save adds one newline at the end, as the comparison with text +
  // "\n" shows.
  const std::string text = "line one\nline \"two\" \xE2\x82\xAC";
  expect_run(run({"live", "context-save", "testid", text}), {{"context-save", text}, 0, "", ""});
  EXPECT_EQ(read_text(context_file("testid")), text + "\n");
  // The path is spelled out here, so the layout is checked without relying on context_file, which
  // the other checks use.
  EXPECT_EQ(tree().count("home/.qzt/psyches/tracked/agents/testid/live_context.md"), 1u);
  const fs::path dir = context_file("testid").parent_path();  // no temporary file left in it
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(Lark, ContextSaveFailsCleanlyWhereADirectoryIsInTheWay) {
  // This makes a directory with the very name the context file should have.
  fs::create_directories(context_file("testid"));
  const auto result = run({"live", "context-save", "testid", "s"});
  EXPECT_EQ(result.exit_code, 1);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  // What follows the colon is left open and shown only if the check fails.
  EXPECT_EQ(result.err.rfind("cannot save the context of testid to " +
                                 text::path_text(context_file("testid")) + ": ",
                             0),
            0u)
      << result.err;
  EXPECT_TRUE(fs::is_directory(context_file("testid")));
}

TEST_F(Lark, InvalidIdsAreRefusedBeforeTheyTouchAPath) {
  save_context("ok", "kept");
  const auto before = tree();
  for (const std::string& id :
       std::vector<std::string>{"../etc/passwd", "/", "..", ".", "", "a/b", "../ok", ".qzt", "-rf",
                                std::string(65, 'a'), "\xFF"}) {
    // A byte such as FF is not valid UTF-8 and may reach the child changed, so the messages are
    // compared with the form in which it arrives.
    const std::string shown = child_process::argument_as_received(id);
    // The fork cases fix the order of its checks. With both ids invalid the source is reported,
    // and a bad source is reported even though the target "ok" already has a context. INVALID_NEW
    // appears only when the source is valid.
    const std::vector<Expected> cases = {
        {{"live", "context-save", id, "s"}, 1, "", "invalid agent id: " + shown + "\n"},
        {{"live", "psyche-download", id}, 1, "", "invalid agent id: " + shown + "\n"},
        {{"live", "clear-psyche", id}, 1, "", "invalid agent id: " + shown + "\n"},
        {{"live", "fork", id, "ok"}, 1, "", "INVALID_SRC:" + shown + "\n"},
        {{"live", "fork", id, id}, 1, "", "INVALID_SRC:" + shown + "\n"},
        {{"live", "fork", "ok", id}, 1, "", "INVALID_NEW:" + shown + "\n"},
    };
    for (const auto& expected : cases) expect_run(run(expected.arguments), expected);
  }
  EXPECT_EQ(tree(), before);
  // The snapshot compares names only, so the contents of the one saved context are checked
  // separately.
  EXPECT_EQ(read_text(context_file("ok")), "kept");
}

TEST_F(Lark, PsycheDownloadPrintsTheSavedContextAsItIs) {
  save_context("testid", "test context");
  // The stored text has no final newline and none is added on output, unlike context-save, which
  // appends one to what it stores.
  expect_run(run({"live", "psyche-download", "testid"}),
             {{"psyche-download"}, 0, "test context", ""});
  expect_run(run({"live", "psyche-download", "other"}),
             {{"psyche-download", "other"}, 1, "", "NO-CONTEXT:other\n"});
}

TEST_F(Lark, PsycheDownloadFailsCleanlyOnAContextItCannotRead) {
  // A directory in the file's place is reported differently from a context that is simply absent,
  // which gives NO-CONTEXT.
  fs::create_directories(context_file("testid"));
  expect_run(run({"live", "psyche-download", "testid"}),
             {{"psyche-download"},
              1,
              "",
              "cannot read the saved context " + text::path_text(context_file("testid")) +
                  ": not a regular file\n"});
}

TEST_F(Lark, ClearPsycheRemovesTheContextAndSucceedsWithoutOne) {
  save_context("testid", "x");
  save_context("other", "y");
  expect_run(run({"live", "clear-psyche", "testid"}), {{"clear-psyche"}, 0, "", ""});
  EXPECT_FALSE(fs::exists(context_file("testid")));
  EXPECT_TRUE(fs::exists(context_file("other")));
  // Clearing twice succeeds both times, and so does clearing an id that never had a directory, so
  // a caller need not ask first whether a context exists.
  expect_run(run({"live", "clear-psyche", "testid"}), {{"clear-psyche", "again"}, 0, "", ""});
  expect_run(run({"live", "clear-psyche", "never"}), {{"clear-psyche", "never"}, 0, "", ""});
}

TEST_F(Lark, ClearPsycheLeavesWhatIsNoFile) {
  // The entry inside would be lost in a recursive removal, so finding it afterwards shows that
  // nothing below the directory was deleted.
  fs::create_directories(context_file("testid") / "inside");
  expect_run(run({"live", "clear-psyche", "testid"}),
             {{"clear-psyche"},
              1,
              "",
              "cannot clear the saved context " + text::path_text(context_file("testid")) +
                  ": not a regular file\n"});
  EXPECT_TRUE(fs::exists(context_file("testid") / "inside"));
}

TEST_F(Lark, ForkCopiesTheSourceContextAndNeverOverwrites) {
  expect_run(run({"live", "fork", "ghost-src", "ghost-new"}),
             {{"fork", "ghost"}, 1, "", "NO_CONTEXT:ghost-src\n"});
  // A fork that fails for want of a source must not leave an empty target, which would block a
  // later fork to the same name.
  EXPECT_FALSE(fs::exists(context_file("ghost-new")));

  save_context("src", "remember this\n");
  expect_run(run({"live", "fork", "src", "copy"}), {{"fork"}, 0, "", ""});
  EXPECT_EQ(read_text(context_file("copy")), "remember this\n");
  EXPECT_EQ(read_text(context_file("src")), "remember this\n");

  save_context("mine", "my own");
  expect_run(run({"live", "fork", "src", "mine"}),
             {{"fork", "mine"}, 1, "", "CONTEXT_EXISTS:mine\n"});
  EXPECT_EQ(read_text(context_file("mine")), "my own");
  // Forking an agent onto itself falls under the same rule, since the target is the source and
  // already has a context.
  expect_run(run({"live", "fork", "src", "src"}),
             {{"fork", "self"}, 1, "", "CONTEXT_EXISTS:src\n"});
}

TEST_F(Lark, PickSpecWithoutRegistryOrIdsOffersThreeStarters) {
  // The adjacent literals join into a single line of output. The last one is an ordinary literal,
  // because in a raw string \n would be a backslash and an n.
  const std::string starters =
      R"({"kind":"prompt-new","options":[)"
      R"({"label":"repo-bug-handler","description":"Triage and fix bugs reported against this repository"},)"
      R"({"label":"code-reviewer","description":"Review pending changes and point out problems"},)"
      R"({"label":"docs-keeper","description":"Keep the documentation in step with the code"}]})"
      "\n";
  expect_run(run({"live", "pick-spec"}), {{"pick-spec", "no registry"}, 0, starters, ""});
  // A registry that exists but lists no ids must give the same answer as no registry at all.
  write_text(registry(), R"({"version":2,"ids":[],"last_used":null})");
  expect_run(run({"live", "pick-spec"}), {{"pick-spec", "no ids"}, 0, starters, ""});
}

TEST_F(Lark, PickSpecProposesTheOneOfflineAgent) {
  write_text(
      registry(),
      R"({"version":2,"ids":[{"id":"doyle","last_active":"2026-05-10T14:00:00Z"}],"last_used":"doyle"})");
  write_record("doyle", record_text(kDeadPid), true);  // recorded, but not running
  // With a single registered agent that is not running there is nothing to choose, so the answer
  // names it directly and has no options.
  expect_run(run({"live", "pick-spec"}),
             {{"pick-spec"}, 0, "{\"kind\":\"auto\",\"id\":\"doyle\"}\n", ""});
}

TEST_F(Lark, PickSpecOffersToForkEveryAgentWhenAllAreOnline) {
  // abel was active a day later than doyle but stands second, so sorting by last activity would
  // change the expected output.
  write_text(registry(),
             R"({"version":2,"ids":[{"id":"doyle","last_active":"2026-05-10T14:00:00Z"},)"
             R"({"id":"abel","last_active":"2026-05-11T14:00:00Z"}],"last_used":"doyle"})");
  const long self = this_process_id();
  write_record("doyle", record_text(self), true);
  write_record("abel", record_text(self), true);
  const std::string live = "live (pid " + std::to_string(self) + ", since " + kStarted + ")";
  // Registry order, and no body_addendum member at all.
  expect_run(run({"live", "pick-spec"}),
             {{"pick-spec"},
              0,
              R"({"kind":"all-live","options":[{"label":"Fork doyle","description":")" + live +
                  R"("},{"label":"Fork abel","description":")" + live + "\"}]}\n",
              ""});
}

// Formats the UTC time that lies age before now. The moment is cut to whole seconds, then to whole
// days for the date, and the remainder is the time of day: 2026-05-10 14:00:05 splits into that
// date and 14 hours, 0 minutes, 5 seconds.
std::string timestamp_before(std::chrono::seconds age) {
  using namespace std::chrono;
  const sys_seconds moment = floor<seconds>(system_clock::now() - age);
  const sys_days date = floor<days>(moment);
  const year_month_day day{date};
  const hh_mm_ss time{moment - date};
  // The text takes 20 characters and its terminating NUL, so a year of four digits fits well.
  char written[32];
  std::snprintf(written, sizeof written, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(day.year()),
                unsigned(day.month()), unsigned(day.day()), int(time.hours().count()),
                int(time.minutes().count()), int(time.seconds().count()));
  return written;
}

TEST_F(Lark, PickSpecListsSeveralAgentsNewestFirstWhateverTheRegistryOrder) {
  using std::chrono::hours;
  // The times are taken relative to now because the expected descriptions are ages. Rounding down
  // to seconds and the delay before the child runs can only make an entry slightly older, so three
  // hours never turns into two.
  write_text(registry(), R"({"version":2,"ids":[{"id":"deployah","last_active":")" +
                             timestamp_before(hours(5 * 24)) +
                             R"("},{"id":"doyle","last_active":")" + timestamp_before(hours(3)) +
                             R"("},{"id":"todlando","last_active":")" +
                             timestamp_before(hours(24)) + R"("}],"last_used":"doyle"})");
  // Only todlando has a record, so it is described as live. It still keeps the place its age gives
  // it, 24 hours between 3 hours and 5 days, and is not moved to the front.
  write_record("todlando", record_text(this_process_id()), true);
  const std::string live =
      "live (pid " + std::to_string(this_process_id()) + ", since " + kStarted + ")";
  expect_run(
      run({"live", "pick-spec"}),
      {{"pick-spec"},
       0,
       R"({"kind":"pick","options":[)"
       R"({"label":"doyle","description":"last active 3 hours ago"},)"
       R"({"label":"todlando","description":")" +
           live +
           R"("},)"
           R"({"label":"deployah","description":"last active 5 days ago"}],)"
           R"("body_addendum":"Pick the agent to continue; a live one is already running. Last used: doyle."})"
           "\n",
       ""});
}

TEST_F(Lark, PickSpecRefusesABrokenRegistryOrRecord) {
  write_text(registry(), R"({"version":3,"ids":[]})");
  expect_run(run({"live", "pick-spec"}), {{"pick-spec", "version 3"},
                                          1,
                                          "",
                                          "invalid agent registry " + text::path_text(registry()) +
                                              ": \"version\" must be 2\n"});
  // doyle is a well-formed id, so resolving it needs the registry and fails just as the plain
  // command does.
  expect_run(
      run({"live", "pick-spec", "--resolve", "doyle"}),
      {{"pick-spec", "--resolve"},
       1,
       "",
       "invalid agent registry " + text::path_text(registry()) + ": \"version\" must be 2\n"});

  write_text(registry(),
             R"({"version":2,"ids":[{"id":"doyle","last_active":"2026-05-10T14:00:00Z"}]})");
  // The registry is now intact, so the failure must come from the live record of the agent it
  // names.
  write_record("doyle", "not json", true);
  expect_run(run({"live", "pick-spec"}),
             {{"pick-spec", "bad record"},
              1,
              "",
              "invalid live record " + text::path_text(data_ / "larkery" / "doyle" / "info.json") +
                  ": expected value at line 1 column 1\n"});
}

TEST_F(Lark, PickSpecResolveAnswersInJson) {
  write_text(registry(),
             R"({"version":2,"ids":[{"id":"doyle","last_active":"2026-05-10T14:00:00Z"}]})");
  // A malformed id is an answer here, not a failure: the exit code is 0 and the error is a JSON
  // member on standard output. Quotes, backslashes and line breaks in the id come out escaped, and
  // the byte FF becomes the replacement character EF BF BD.
  const std::vector<Expected> cases = {
      {{"doyle"}, 0, "{\"kind\":\"resolve\",\"id\":\"doyle\",\"known\":true}\n", ""},
      {{"abel"}, 0, "{\"kind\":\"resolve\",\"id\":\"abel\",\"known\":false}\n", ""},
      {{"../etc/passwd"},
       0,
       "{\"kind\":\"resolve\",\"error\":\"invalid agent id: ../etc/passwd\"}\n",
       ""},
      {{"a\"b\\c\n"},
       0,
       "{\"kind\":\"resolve\",\"error\":\"invalid agent id: a\\\"b\\\\c\\n\"}\n",
       ""},
      {{"\xFF"}, 0, "{\"kind\":\"resolve\",\"error\":\"invalid agent id: \xEF\xBF\xBD\"}\n", ""},
      {{""}, 0, "{\"kind\":\"resolve\",\"error\":\"invalid agent id: \"}\n", ""},
  };
  for (const auto& expected : cases) {
    // In these cases arguments holds just the id, and the words before it are added here.
    expect_run(run({"live", "pick-spec", "--resolve", expected.arguments[0]}), expected);
  }
  // An invalid id is answered without reading anything, even a broken registry.
  write_text(registry(), "{");
  expect_run(run({"live", "pick-spec", "--resolve", ".."}),
             {{".."}, 0, "{\"kind\":\"resolve\",\"error\":\"invalid agent id: ..\"}\n", ""});
}

TEST_F(Lark, DataHomeIsQztHomeElseHomeDotQzt) {
  const fs::path elsewhere = root_ / "elsewhere";
  // Both variables are set and point to different places, so the file's location tells which one
  // wins.
  environment_ = {"HOME=" + text::path_text(home_), "QZT_HOME=" + text::path_text(elsewhere)};
  expect_run(run({"live", "context-save", "a", "1"}), {{"QZT_HOME"}, 0, "", ""});
  EXPECT_EQ(read_text(elsewhere / "psyches/tracked/agents/a/live_context.md"), "1\n");
  // Has to come before the next step, which creates the data home below HOME.
  EXPECT_FALSE(fs::exists(data_));

  environment_ = {"HOME=" + text::path_text(home_)};
  expect_run(run({"live", "context-save", "b", "2"}), {{"HOME"}, 0, "", ""});
  EXPECT_EQ(read_text(context_file("b")), "2\n");

  // With neither QZT_HOME nor HOME given, USERPROFILE takes the place of HOME, and .qzt is added
  // below it in the same way.
  environment_ = {"USERPROFILE=" + text::path_text(root_ / "profile")};
  expect_run(run({"live", "context-save", "c", "3"}), {{"USERPROFILE"}, 0, "", ""});
  EXPECT_EQ(read_text(root_ / "profile/.qzt/psyches/tracked/agents/c/live_context.md"), "3\n");

  // A home of any name: on Windows the variable is read as UTF-16, and the
  // name must not pass through a code page that cannot hold it.
  const fs::path unusual =
      root_ / text::path_from_text("h\xC3\xA4me \xE2\x9C\x93 \xF0\x9F\x90\xA6");
  // The name has characters of two, three and four bytes in UTF-8. The last, F0 9F 90 A6, lies
  // above U+FFFF and needs a surrogate pair in UTF-16.
  environment_ = {"HOME=" + text::path_text(unusual)};
  expect_run(run({"live", "context-save", "d", "4"}), {{"HOME", "unusual"}, 0, "", ""});
  EXPECT_EQ(
      read_text(unusual / ".qzt" / "psyches" / "tracked" / "agents" / "d" / "live_context.md"),
      "4\n");

  // Some entry is needed here, because spec takes an empty environment_ to mean the sandbox's own
  // variables, and those would supply a home.
  environment_ = {"PATH=/usr/bin"};
  expect_run(run({"live", "list"}),
             {{"no home"}, 1, "", "cannot find the data home: set QZT_HOME or HOME\n"});
}

}  // namespace
}  // namespace lark
