/*
 * Tests the console outputs on real files: plain writing and its failure, colours from a terminal
 * description, and colours through console attributes. Files take the place of standard output and
 * are read back, so that the exact bytes can be compared. For the attributes, a recording console
 * notes what had reached the file at each change, which is how the order of flush and change is
 * checked. Two more tests cover pipe names and which settings are looked up.
 */
#include "runner/report/terminal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "runner/report/console.hpp"
#include "test_support/file_size_limit.hpp"
#include "test_support/scoped_temp_dir.hpp"
#include "text/path_text.hpp"

namespace runner {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Rewinding is also what allows reading after writing on the same stream. It leaves the position
// at the end, so a test calls this after its last write.
std::string contents(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[256];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, n);
  return text;
}

// The colour number is printed after the 3, so red, number 1, becomes ESC [31m.
TerminalDescription eight_colours() {
  TerminalDescription description;
  description.max_colors = 8;
  description.set_a_foreground = "\x1b[3%p1%dm";
  description.exit_attribute_mode = "\x1b(B\x1b[m";
  return description;
}

TEST(ConsoleOutput, WritesEachPieceThrough) {
  File file(std::tmpfile());
  ASSERT_TRUE(file);
  ConsoleOutput output(file.get());
  output.write("one ");
  // An empty piece must neither fail nor add anything.
  output.write("");
  output.write("two\n");
  EXPECT_EQ(contents(file.get()), "one two\n");
  EXPECT_FALSE(output.set_color(Color::red)) << "plain output never colours";
}

TEST(ConsoleOutput, AFailedWriteThrows) {
  if (!test_support::FileSizeLimit::supported()) {
    GTEST_SKIP() << "POSIX only: Windows has no file size limit to make a write fail";
  }
  File file(std::tmpfile());
  ASSERT_TRUE(file);
  ConsoleOutput output(file.get());
  // Set once the file exists, and in force until the end of the scope. A short text can wait in
  // the stream's buffer, so the failure may come from the flush and not from fwrite; write checks
  // both.
  const test_support::FileSizeLimit no_room(0);
  try {
    output.write("text");
    FAIL() << "the write should have failed";
  } catch (const std::system_error& error) {
    // The exception carries errno in the generic category, which is what makes it comparable with
    // std::errc.
    EXPECT_EQ(error.code(), std::errc::file_too_large);
  }
}

TEST(TerminalOutput, ColoursAndResetsFromTheDescription) {
  File file(std::tmpfile());
  ASSERT_TRUE(file);
  // The description is a temporary: the sequences are expanded in the constructor, so it need not
  // live longer.
  TerminalOutput output(file.get(), eight_colours());
  const std::pair<Color, const char*> colors[] = {{Color::red, "\x1b[31m"},
                                                  {Color::green, "\x1b[32m"},
                                                  {Color::yellow, "\x1b[33m"},
                                                  {Color::cyan, "\x1b[36m"}};
  std::string expected;
  for (const auto& [color, sequence] : colors) {
    EXPECT_TRUE(output.set_color(color));
    output.write("w");
    output.reset_color();
    expected += sequence + std::string("w\x1b(B\x1b[m");
  }
  EXPECT_EQ(contents(file.get()), expected);
}

TEST(TerminalOutput, TooFewColoursLeaveTheWordPlain) {
  File file(std::tmpfile());
  ASSERT_TRUE(file);
  TerminalDescription description = eight_colours();
  description.max_colors = 3;  // red and green, not yellow or cyan
  TerminalOutput output(file.get(), description);
  // A colour is usable when its number is below the maximum of 3: green is 2, yellow 3 and cyan 6.
  EXPECT_TRUE(output.set_color(Color::green));
  EXPECT_FALSE(output.set_color(Color::yellow));
  EXPECT_FALSE(output.set_color(Color::cyan));
  // The refused colours must leave no bytes behind.
  EXPECT_EQ(contents(file.get()), "\x1b[32m");
}

// A console that records each attribute change with what its file held by
// then (read apart from the stream, so that unflushed text does not count).
class RecordingConsole final : public AttributeConsole {
 public:
  struct Change {
    std::uint16_t attributes;
    std::string file_before;
  };

  // The counter and the list belong to the test, because the output under test owns this object.
  // Both must outlive it.
  RecordingConsole(std::filesystem::path file, std::optional<std::uint16_t> start, int* reads,
                   std::vector<Change>* changes)
      : file_(std::move(file)), start_(start), reads_(reads), changes_(changes) {}
  std::optional<std::uint16_t> attributes() override {
    ++*reads_;
    return start_;
  }
  void set_attributes(std::uint16_t attributes) override {
    std::ifstream in(file_, std::ios::binary);
    changes_->push_back({attributes, std::string(std::istreambuf_iterator<char>(in), {})});
  }

 private:
  std::filesystem::path file_;
  std::optional<std::uint16_t> start_;
  int* reads_;
  std::vector<Change>* changes_;
};

TEST(AttributeConsoleOutput, ColoursKeepTheBackgroundAndResetsRestoreTheStart) {
  struct Row {
    const char* name;
    std::optional<std::uint16_t> start;  // nothing: no console
    std::uint16_t red, green, yellow, cyan, reset;
  };
  // A colour is the start's background plus its own bits, so for 0x1E red is 0x10 + 4 = 0x14.
  // Without a start the background is zero, and a reset gives 0x07.
  const Row rows[] = {
      // Bright yellow on blue: the background stays, the intensity goes.
      {"yellow on blue", 0x1E, 0x14, 0x12, 0x16, 0x13, 0x1E},
      {"no console: white on black", std::nullopt, 0x04, 0x02, 0x06, 0x03, 0x07},
  };
  const test_support::ScopedTempDir directory("attributes");
  for (const Row& row : rows) {
    // The first letter of the row's name picks its file, so the two rows do not share one.
    const std::filesystem::path path = directory.file(row.name[0] == 'y' ? "a" : "b");
    File file(std::fopen(text::path_text(path).c_str(), "wb"));
    ASSERT_TRUE(file);
    // Buffered, as standard output is: a change must flush what came before.
    std::setvbuf(file.get(), nullptr, _IOFBF, 4096);
    // Declared before the output, which holds pointers to them through its console.
    int reads = 0;
    std::vector<RecordingConsole::Change> changes;
    AttributeConsoleOutput output(
        file.get(), std::make_unique<RecordingConsole>(path, row.start, &reads, &changes));
    std::vector<std::uint16_t> expected;
    for (const auto& [color, attributes] :
         {std::pair{Color::red, row.red}, std::pair{Color::green, row.green},
          std::pair{Color::yellow, row.yellow}, std::pair{Color::cyan, row.cyan}}) {
      // Goes round output.write, which would flush. Only the flush in set_color can bring this x
      // into the file before the change.
      std::fputs("x", file.get());  // text still in the stream's buffer
      EXPECT_TRUE(output.set_color(color)) << row.name;
      output.write("w");
      output.reset_color();
      // Two changes for each colour: first the colour itself, then the reset to the start.
      expected.insert(expected.end(), {attributes, row.reset});
    }
    EXPECT_EQ(reads, 1) << row.name << ": the start is read once";
    // Stops the test on a mismatch, as the loop below uses one index for both lists.
    ASSERT_EQ(changes.size(), expected.size()) << row.name;
    std::string written;
    for (std::size_t i = 0; i < changes.size(); ++i) {
      EXPECT_EQ(changes[i].attributes, expected[i]) << row.name << " change " << i;
      // Even changes are colours, which follow a buffered x; odd ones are resets, which follow a
      // written w. Before change 3 the file must hold xwxw.
      written += i % 2 == 0 ? "x" : "w";
      EXPECT_EQ(changes[i].file_before, written) << row.name << " change " << i;
    }
  }
}

TEST(NamesPseudoTerminalPipe, TellsMsysAndCygwinTerminalsFromOtherPipes) {
  // The prefix alone is not enough: the plain pipe has the same start and id as the first row and
  // differs in the part after them. The prefix must also come first, right after one backslash.
  const std::pair<const char*, bool> rows[] = {
      {"\\msys-1888ae32e00d56aa-pty0-to-master", true},
      {"\\cygwin-e022582115c10879-pty4-from-master", true},
      {"\\msys-1888ae32e00d56aa-pipe-0x12", false},     // a plain MSYS pipe
      {"msys-1888ae32e00d56aa-pty0-to-master", false},  // no leading backslash
      {"\\Device\\NamedPipe\\msys-1-pty0", false},
      {"\\mintty-pty", false},
      {"\\msys-", false},
      {"", false},
  };
  for (const auto& [name, is_terminal] : rows) {
    EXPECT_EQ(names_pseudo_terminal_pipe(name), is_terminal) << name;
  }
}

// Colour off, the report must not depend on whatever TERM points at: no
// description is looked up, let alone read or expanded.
TEST(OpenConsoleOutput, WithoutColourLooksUpNoDescription) {
  std::vector<std::string> asked;
  // Notes each name asked for and answers that it is not set.
  const Settings recording([&asked](std::string_view name) -> std::optional<std::string> {
    asked.emplace_back(name);
    return std::nullopt;
  });
  const auto plain = open_console_output(false, recording);
  // Checked before the coloured call below, which adds to the same list.
  EXPECT_EQ(asked, std::vector<std::string>{});
  EXPECT_FALSE(plain->set_color(Color::red));

  // The output itself is dropped; just the lookup matters. With TERM answered as not set, the
  // search for a description ends there.
  open_console_output(true, recording);
  EXPECT_NE(std::find(asked.begin(), asked.end(), "TERM"), asked.end())
      << "with colour on, TERM names the description";
}

}  // namespace
}  // namespace runner
