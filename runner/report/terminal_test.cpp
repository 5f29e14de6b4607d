#include "runner/report/terminal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

#include "test_support/file_size_limit.hpp"

namespace runner {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string contents(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char buffer[256];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, n);
  return text;
}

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
  output.write("");
  output.write("two\n");
  EXPECT_EQ(contents(file.get()), "one two\n");
  EXPECT_FALSE(output.set_color(Color::red)) << "plain output never colours";
}

TEST(ConsoleOutput, AFailedWriteThrows) {
  File file(std::tmpfile());
  ASSERT_TRUE(file);
  ConsoleOutput output(file.get());
  const test_support::FileSizeLimit no_room(0);
  try {
    output.write("text");
    FAIL() << "the write should have failed";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::file_too_large);
  }
}

TEST(TerminalOutput, ColoursAndResetsFromTheDescription) {
  File file(std::tmpfile());
  ASSERT_TRUE(file);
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
  EXPECT_TRUE(output.set_color(Color::green));
  EXPECT_FALSE(output.set_color(Color::yellow));
  EXPECT_FALSE(output.set_color(Color::cyan));
  EXPECT_EQ(contents(file.get()), "\x1b[32m");
}

// Colour off, the report must not depend on whatever TERM points at: no
// description is looked up, let alone read or expanded.
TEST(OpenConsoleOutput, WithoutColourLooksUpNoDescription) {
  std::vector<std::string> asked;
  const Settings recording([&asked](std::string_view name) -> std::optional<std::string> {
    asked.emplace_back(name);
    return std::nullopt;
  });
  const auto plain = open_console_output(false, recording);
  EXPECT_EQ(asked, std::vector<std::string>{});
  EXPECT_FALSE(plain->set_color(Color::red));

  open_console_output(true, recording);
  EXPECT_NE(std::find(asked.begin(), asked.end(), "TERM"), asked.end())
      << "with colour on, TERM names the description";
}

}  // namespace
}  // namespace runner
