/*
 * Checks how terminal descriptions are found, parsed and turned into colour sequences. Most tests
 * write a tiny terminfo source, compile it with the system's tic into a temporary directory and
 * load the result, so the parser meets real compiled files; they are skipped where a POSIX shell
 * or tic is missing. The tests of the directory order and of the mintty description need no tools.
 * The last test reads the machine's own xterm-256color description, if there is one.
 */
#include "runner/report/terminfo.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "test_support/read_file.hpp"
#include "test_support/scoped_temp_dir.hpp"
#include "test_support/subprocess.hpp"

namespace runner {
namespace {

namespace fs = std::filesystem;

using TempDir = test_support::ScopedTempDir;

// Each case passes the variables it depends on, such as TERM, HOME or MSYSCON, as a map.
Settings fake_environment(std::map<std::string, std::string, std::less<>> variables) {
  return fixed_settings(std::move(variables));
}

using test_support::read_file;

// Compiles a terminfo source with the system's tic into `directory`; the
// file lands in the first-letter subdirectory. Returns the compiled file.
fs::path compile_description(const fs::path& directory, const std::string& name,
                             const std::string& capabilities) {
  TempDir scratch;
  const fs::path source = scratch.path() / "source.ti";
  // The temporary stream is closed at the end of this statement, so the source is complete on disk
  // before tic reads it. The first line gives two names separated by '|', and the tab marks the
  // next line as its continuation.
  std::ofstream(source) << name << "|test terminal,\n\t" << capabilities << "\n";
  const std::string command = "tic -o " + test_support::shell_word(directory.string()) + " " +
                              test_support::shell_word(source.string()) + " >/dev/null 2>&1";
  // ASSERT macros need a function returning void, so a failed compile throws to end the test. The
  // output of tic is discarded, which leaves the command as the only clue in the message.
  if (!test_support::run_shell(command).exited_with(0)) {
    throw std::runtime_error("tic failed: " + command);
  }
  return directory / name.substr(0, 1) / name;
}

bool have_tic() {
  return test_support::run_shell("command -v tic >/dev/null 2>&1").exited_with(0);
}

// Base for the tests that compile descriptions. googletest builds a new fixture for each test, so
// dir_ is not shared between them.
class CompiledDescriptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shell is checked first because have_tic itself runs a shell command. A skip here also
    // keeps the test body from running.
    if (!test_support::has_posix_shell()) {
      GTEST_SKIP() << "POSIX only: descriptions are compiled with tic through /bin/sh";
    }
    if (!have_tic()) GTEST_SKIP() << "tic is not installed";
  }
  TempDir dir_;
};

// --- parsing what tic writes ---------------------------------------------

TEST_F(CompiledDescriptionTest, ReadsBothNumberWidthsAndTheColourCapabilities) {
  // The first two rows differ by a single boolean byte, so between them the names and booleans
  // take up both an even and an odd number of bytes. That matters because the numbers after them
  // start at an even offset.
  struct Row {
    const char* what;
    std::string capabilities;
    std::uint16_t magic;
    std::int32_t colors;
  };
  // A number above 32767 makes tic write the format with 32-bit numbers.
  const Row rows[] = {
      {"legacy 16-bit numbers", "colors#8, setaf=\\E[3%p1%dm, sgr0=\\E[0m,", 0432, 8},
      // One boolean makes names plus booleans odd: numbers then start after a pad byte.
      {"pad byte before numbers", "bw, colors#8, setaf=\\E[3%p1%dm, sgr0=\\E[0m,", 0432, 8},
      {"extended 32-bit numbers", "colors#256, pairs#65536, setaf=\\E[3%p1%dm, sgr0=\\E[0m,", 01036,
       256},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh directory for each row, as all rows compile a description of the same name.
    TempDir dir;
    const std::string bytes =
        read_file(compile_description(dir.path(), "tstcolor", row.capabilities));
    // Must stay fatal: the next check indexes the first two bytes.
    ASSERT_GE(bytes.size(), 2u);
    // The magic number is stored low byte first, so 0432, which is 0x011a, appears in the file as
    // 0x1a 0x01. Checking it proves that tic chose the format the row is meant to cover.
    ASSERT_EQ(static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8),
              row.magic);

    const auto loaded = parse_terminfo(bytes);
    const TerminalDescription* description = std::get_if<TerminalDescription>(&loaded);
    // The streamed text is evaluated only when the assertion fails, and then the variant does hold
    // a TerminfoError, so std::get does not throw.
    ASSERT_TRUE(description) << std::get<TerminfoError>(loaded).reason;
    EXPECT_EQ(description->names, (std::vector<std::string>{"tstcolor", "test terminal"}));
    EXPECT_EQ(description->max_colors, row.colors);
    // The parsed capability keeps its % codes, while tic has already turned \E into the escape
    // byte. Expansion happens later, in foreground_sequence, where 6 gives 36.
    EXPECT_EQ(description->set_a_foreground, "\x1b[3%p1%dm");
    EXPECT_EQ(description->exit_attribute_mode, "\x1b[0m");
    EXPECT_EQ(foreground_sequence(*description, 6), "\x1b[36m");
    EXPECT_EQ(reset_sequence(*description), "\x1b[0m");
  }
}

TEST_F(CompiledDescriptionTest, ColourNumbersAtOrAboveMaxColorsGiveNothing) {
  const auto loaded =
      load_terminfo(compile_description(dir_.path(), "tstfew", "colors#3, setaf=\\E[3%p1%dm,"));
  const TerminalDescription* description = std::get_if<TerminalDescription>(&loaded);
  ASSERT_TRUE(description);
  // With three colours the valid numbers are 0 to 2, so 2 is the last one accepted and 3 the first
  // one refused.
  EXPECT_EQ(foreground_sequence(*description, 2), "\x1b[32m");
  EXPECT_EQ(foreground_sequence(*description, 3), std::nullopt);
  EXPECT_EQ(foreground_sequence(*description, 6), std::nullopt);
  EXPECT_EQ(reset_sequence(*description), std::nullopt) << "no sgr0 and no op";
}

TEST_F(CompiledDescriptionTest, MissingCapabilitiesLeaveWordsUncoloured) {
  struct Row {
    const char* what;
    const char* capabilities;
  };
  // A foreground needs both a colour count and a setter; each row leaves out one of them. The
  // description itself must still load, since an absent capability is no error.
  const Row rows[] = {
      {"no colors number", "setaf=\\E[3%p1%dm, sgr0=\\E[0m,"},
      {"no way to set a foreground", "colors#8, sgr0=\\E[0m,"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const auto loaded = load_terminfo(compile_description(dir.path(), "tstnone", row.capabilities));
    const TerminalDescription* description = std::get_if<TerminalDescription>(&loaded);
    ASSERT_TRUE(description);
    EXPECT_EQ(foreground_sequence(*description, 1), std::nullopt);
  }
}

TEST_F(CompiledDescriptionTest, OlderSetfNumbersBlueGreenRed) {
  const auto loaded = load_terminfo(
      compile_description(dir_.path(), "tstsetf", "colors#8, setf=\\E[3%p1%dm, op=\\E[39m,"));
  const TerminalDescription* description = std::get_if<TerminalDescription>(&loaded);
  ASSERT_TRUE(description);
  // The older numbering swaps the lowest and the third bit of the ANSI number: red 1 becomes 4,
  // yellow 3 becomes 6 and cyan 6 becomes 3. Green 2 has neither bit and stays the same.
  EXPECT_EQ(foreground_sequence(*description, 1), "\x1b[34m") << "red is 4 for setf";
  EXPECT_EQ(foreground_sequence(*description, 2), "\x1b[32m") << "green is 2 for setf";
  EXPECT_EQ(foreground_sequence(*description, 3), "\x1b[36m") << "yellow is 6 for setf";
  EXPECT_EQ(foreground_sequence(*description, 6), "\x1b[33m") << "cyan is 3 for setf";
  EXPECT_EQ(reset_sequence(*description), "\x1b[39m") << "op stands in for a missing sgr0";
}

TEST_F(CompiledDescriptionTest, DelayMarksAreDropped) {
  const auto loaded = load_terminfo(compile_description(
      dir_.path(), "tstpad", "colors#8, setaf=\\E[3%p1%dm$<5>, sgr0=\\E[m$<2/>,"));
  const TerminalDescription* description = std::get_if<TerminalDescription>(&loaded);
  ASSERT_TRUE(description);
  // expand_capability copies "$<5>" through as plain text, so the mark has to be taken out
  // elsewhere before the sequence is returned. The reset covers the form with a '/' flag.
  EXPECT_EQ(foreground_sequence(*description, 3), "\x1b[33m");
  EXPECT_EQ(reset_sequence(*description), "\x1b[m");
}

// --- damaged files ---------------------------------------------------------

TEST_F(CompiledDescriptionTest, DamagedFilesAreRefusedNotReadPastTheirEnd) {
  const std::string good = read_file(
      compile_description(dir_.path(), "tstcut", "colors#8, setaf=\\E[3%p1%dm, sgr0=\\E[0m,"));
  // Confirms that the uncut file parses; otherwise the refusals below would prove nothing about
  // the damage.
  ASSERT_TRUE(std::holds_alternative<TerminalDescription>(parse_terminfo(good)));

  // Every cut before the end of the string table loses something needed.
  for (std::size_t length = 0; length + 1 < good.size(); ++length) {
    const auto cut = parse_terminfo(good.substr(0, length));
    const auto* error = std::get_if<TerminfoError>(&cut);
    // Fatal, as the next line reads through the pointer. The length in the message shows which cut
    // was accepted.
    ASSERT_NE(error, nullptr) << "cut at " << length;
    EXPECT_FALSE(error->reason.empty());
  }

  std::string bad_magic = good;
  bad_magic[0] = 'x';
  const auto refused = parse_terminfo(bad_magic);
  ASSERT_TRUE(std::holds_alternative<TerminfoError>(refused));
  const std::string& reason = std::get<TerminfoError>(refused).reason;
  EXPECT_NE(reason.find("magic"), std::string::npos) << reason;

  // The string table size shrunk to 1: the capabilities now point past it.
  std::string short_table = good;
  // Bytes 10 and 11 are the sixth 16-bit header field, stored low byte first. The capability
  // offsets further on are left as they were, so only the bounds check on them can notice the
  // change.
  short_table[10] = 1;
  short_table[11] = 0;
  EXPECT_TRUE(std::holds_alternative<TerminfoError>(parse_terminfo(short_table)));
}

// --- where descriptions are looked for --------------------------------------

TEST(TerminfoDirectories, FollowTheDocumentedOrder) {
  using Paths = std::vector<fs::path>;
  // Expected lists are compared whole, so order and duplicates count: ":/a:" splits into three
  // entries and names /usr/share/terminfo twice. A TERMINFO_DIRS that is set but empty is one
  // empty entry, not the same as an unset one, and TERMINFO stays in front in either case.
  struct Row {
    const char* what;
    std::map<std::string, std::string, std::less<>> environment;
    Paths expected;
  };
  const Paths system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                        "/boot/system/data/terminfo"};
  // Takes the leading entries by value and appends the system directories, which come last
  // whenever TERMINFO_DIRS is unset.
  auto with_home = [&](Paths head) {
    head.insert(head.end(), system.begin(), system.end());
    return head;
  };
  const Row rows[] = {
      {"defaults", {{"HOME", "/home/u"}}, with_home({"/home/u/.terminfo"})},
      {"TERMINFO first",
       {{"HOME", "/home/u"}, {"TERMINFO", "/ti"}},
       with_home({"/ti", "/home/u/.terminfo"})},
      {"no home", {}, system},
      {"TERMINFO_DIRS replaces home and system",
       {{"HOME", "/home/u"}, {"TERMINFO", "/ti"}, {"TERMINFO_DIRS", "/a:/b"}},
       {"/ti", "/a", "/b"}},
      {"empty entries mean /usr/share/terminfo",
       {{"TERMINFO_DIRS", ":/a:"}},
       {"/usr/share/terminfo", "/a", "/usr/share/terminfo"}},
      {"empty TERMINFO_DIRS", {{"TERMINFO_DIRS", ""}}, {"/usr/share/terminfo"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(terminfo_directories(fake_environment(row.environment)), row.expected) << row.what;
  }
}

TEST_F(CompiledDescriptionTest, LookupTakesTheFirstDirectoryLetterBeforeHex) {
  // The same name in three places, told apart by their colour count.
  TempDir first, second;
  const fs::path in_first_hex = compile_description(first.path(), "tstlook", "colors#11,");
  fs::create_directories(first.path() / "74");  // 't' is 0x74
  // tic put the file under the letter, so moving it leaves this directory with the hex form alone.
  fs::rename(in_first_hex, first.path() / "74" / "tstlook");
  const fs::path in_second_letter = compile_description(second.path(), "tstlook", "colors#22,");

  // The colour count tells which copy was found. The two failures stay apart: -1 means no file, -2
  // a file that did not parse or gave no colour count.
  const auto colors_found = [](const std::vector<fs::path>& directories) -> std::int32_t {
    const auto file = find_terminfo_file("tstlook", directories);
    if (!file) return -1;
    const auto loaded = load_terminfo(*file);
    const TerminalDescription* description = std::get_if<TerminalDescription>(&loaded);
    return description && description->max_colors ? *description->max_colors : -2;
  };
  // The order of directories outranks the letter-before-hex rule: the first directory wins with
  // its hex entry although the second one has the letter form.
  EXPECT_EQ(colors_found({first.path(), second.path()}), 11) << "hex in an earlier directory";
  EXPECT_EQ(colors_found({second.path(), first.path()}), 22);
  // A directory that does not exist is passed over and the search goes on.
  EXPECT_EQ(colors_found({dir_.path() / "absent", second.path()}), 22);

  // Adds the letter form beside the hex one in the same directory, so 33 and not 11 shows which of
  // the two is tried first.
  compile_description(first.path(), "tstlook", "colors#33,");
  EXPECT_EQ(colors_found({first.path()}), 33) << "the letter directory before the hex one";
  EXPECT_EQ(colors_found({dir_.path()}), -1);
}

TEST_F(CompiledDescriptionTest, NamesThatCouldLeaveTheDirectoryFindNothing) {
  // dir/t/tstesc is outside dir/sub, yet "sub/t/t/../../../t/tstesc" names it.
  compile_description(dir_.path(), "tstesc", "colors#8,");
  // Each component of the path must exist for its ".." to resolve. From sub/t/t, three steps up
  // lead to dir, and t/tstesc is found below it.
  fs::create_directories(dir_.path() / "sub" / "t" / "t");
  // Shows that the file can be reached through this path, so the empty results below come from
  // refusing the name and not from a missing file.
  ASSERT_TRUE(fs::exists(dir_.path() / "sub" / "t" / "t/../../../t/tstesc"));
  ASSERT_TRUE(find_terminfo_file("tstesc", {dir_.path()}));
  // An empty name has no first letter to look under. "." and ".." joined to a directory would name
  // directories, not descriptions.
  for (const char* term : {"", "t/../../../t/tstesc", ".", ".."}) {
    EXPECT_EQ(find_terminfo_file(term, {dir_.path() / "sub"}), std::nullopt) << '"' << term << '"';
  }
}

TEST_F(CompiledDescriptionTest, TerminalDescriptionFromTheEnvironment) {
  // This setaf starts with 9 where mintty's starts with 3, so red is 91 from this file and 31 from
  // the fallback, and each row shows which one was used. Compiling it first also creates the "t"
  // directory that the broken file is written into.
  compile_description(dir_.path(), "tstenv", "colors#16, setaf=\\E[9%p1%dm, sgr0=\\E[0m,");
  const fs::path broken = dir_.path() / "t" / "tstbroken";
  std::ofstream(broken) << "not a description";
  // Hostile or broken capabilities: a string where a number is passed, and
  // a reset that pops a parameter nobody pushed.
  compile_description(dir_.path(), "tststring", "colors#8, setaf=\\E[3%p1%sm, sgr0=\\E[0m,");
  // The foreground is fine here and only the reset fails, yet the row expects no description at
  // all: one bad sequence rules out the whole of it.
  compile_description(dir_.path(), "tstpop", "colors#8, setaf=\\E[3%p1%dm, sgr0=\\E[%dm,");
  const std::string dirs = dir_.path().string();

  struct Row {
    const char* what;
    std::map<std::string, std::string, std::less<>> environment;
    std::optional<std::string> red;  // nothing: no description at all
  };
  // The mintty fallback needs a TERM that is set but gives no usable description, together with an
  // MSYSCON that says mintty. With TERM unset the result stays empty even under mintty.
  const Row rows[] = {
      {"TERM found", {{"TERM", "tstenv"}, {"TERMINFO_DIRS", dirs}}, "\x1b[91m"},
      {"found wins over mintty",
       {{"TERM", "tstenv"}, {"TERMINFO_DIRS", dirs}, {"MSYSCON", "mintty.exe"}},
       "\x1b[91m"},
      {"TERM unset", {{"TERMINFO_DIRS", dirs}, {"MSYSCON", "mintty.exe"}}, std::nullopt},
      {"unknown TERM", {{"TERM", "tstnothere"}, {"TERMINFO_DIRS", dirs}}, std::nullopt},
      {"unknown TERM under mintty",
       {{"TERM", "tstnothere"}, {"TERMINFO_DIRS", dirs}, {"MSYSCON", "mintty.exe"}},
       "\x1b[31m"},
      {"other MSYSCON",
       {{"TERM", "tstnothere"}, {"TERMINFO_DIRS", dirs}, {"MSYSCON", "sh.exe"}},
       std::nullopt},
      {"unreadable description under mintty",
       {{"TERM", "tstbroken"}, {"TERMINFO_DIRS", dirs}, {"MSYSCON", "mintty.exe"}},
       "\x1b[31m"},
      {"unreadable description", {{"TERM", "tstbroken"}, {"TERMINFO_DIRS", dirs}}, std::nullopt},
      {"colour wanting a string", {{"TERM", "tststring"}, {"TERMINFO", dirs}}, std::nullopt},
      {"colour wanting a string under mintty",
       {{"TERM", "tststring"}, {"TERMINFO", dirs}, {"MSYSCON", "mintty.exe"}},
       "\x1b[31m"},
      {"reset popping nothing", {{"TERM", "tstpop"}, {"TERMINFO_DIRS", dirs}}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto description = find_terminal_description(fake_environment(row.environment));
    // Fatal when presence differs, so the colour is compared only where a description was both
    // found and expected.
    ASSERT_EQ(description.has_value(), row.red.has_value());
    if (description) {
      EXPECT_EQ(foreground_sequence(*description, 1), row.red);
    }
  }
}

TEST(MinttyDescription, EightColoursAndAPlainReset) {
  const TerminalDescription mintty = mintty_description();
  EXPECT_EQ(foreground_sequence(mintty, 2), "\x1b[32m");
  EXPECT_EQ(foreground_sequence(mintty, 7), "\x1b[37m");
  // Eight colours are numbered 0 to 7, so 8 is the first number refused.
  EXPECT_EQ(foreground_sequence(mintty, 8), std::nullopt);
  EXPECT_EQ(reset_sequence(mintty), "\x1b[0m");
}

// --- the system's own xterm-256color -------------------------------------

TEST(SystemXterm256Color, ParsesAndExpandsTheRealDescription) {
  std::optional<fs::path> file;
  // Systems keep the description in different places, so each directory is searched by itself and
  // the first hit is used.
  for (const char* directory : {"/usr/share/terminfo", "/lib/terminfo"}) {
    file = find_terminfo_file("xterm-256color", {directory});
    if (file) {
      break;
    }
  }
  if (!file) GTEST_SKIP() << "no xterm-256color description on this machine";

  const auto loaded = load_terminfo(*file);
  const TerminalDescription* description = std::get_if<TerminalDescription>(&loaded);
  ASSERT_TRUE(description) << std::get<TerminfoError>(loaded).reason;
  EXPECT_EQ(description->names.front(), "xterm-256color");
  EXPECT_EQ(description->max_colors, 256);
  // The same four colours that foreground_sequence documents by name. All are below 8, so they
  // take the first branch of the usual 256-colour capability and give the short 3x form instead of
  // 38;5;x.
  const std::pair<int, const char*> colors[] = {
      {1, "\x1b[31m"}, {2, "\x1b[32m"}, {3, "\x1b[33m"}, {6, "\x1b[36m"}};
  for (const auto& [number, sequence] : colors) {
    EXPECT_EQ(foreground_sequence(*description, number), sequence) << number;
  }
  // The real reset has two parts: one selects the ASCII character set, the other clears the
  // attributes.
  EXPECT_EQ(reset_sequence(*description), "\x1b(B\x1b[m");
}

}  // namespace
}  // namespace runner
