// The user guide's code is the examples project's code: every C++ and CMake
// block in runner/README.md names the example file and marked region it
// shows, and must equal it. CI builds and runs the examples, so the guide's
// code compiles and its failure texts hold.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/read_file.hpp"

namespace {

using test_support::read_file;

// The text between the two lines "<comment> [mark]" of an example file.
std::string marked_region(const std::string& file, const std::string& mark) {
  const std::string text = read_file(std::filesystem::path(PROJECT_ROOT) / file);
  const std::string comment = file.ends_with(".txt") ? "# " : "// ";
  const std::string tag = comment + "[" + mark + "]\n";
  const std::size_t open = text.find(tag);
  if (open == std::string::npos) return "<no region " + mark + " in " + file + ">";
  const std::size_t start = open + tag.size();
  const std::size_t close = text.find(tag, start);
  if (close == std::string::npos) return "<region " + mark + " in " + file + " not closed>";
  return text.substr(start, close - start);
}

struct CodeBlock {
  std::string source;  // "examples/x.cpp [mark]" from the marker line, or empty
  std::string code;
};

std::vector<CodeBlock> code_blocks(const std::string& guide) {
  std::vector<CodeBlock> blocks;
  std::istringstream lines(guide);
  std::string line;
  std::string previous;
  while (std::getline(lines, line)) {
    if (line == "```cpp" || line == "```cmake") {
      CodeBlock block;
      const std::string marker = "<!-- snippet: ";
      if (previous.starts_with(marker) && previous.ends_with(" -->")) {
        block.source = previous.substr(marker.size(), previous.size() - marker.size() - 4);
      }
      while (std::getline(lines, line) && line != "```") block.code += line + "\n";
      blocks.push_back(block);
    }
    previous = line;
  }
  return blocks;
}

TEST(UserGuide, EveryCodeBlockIsTheExampleItNames) {
  const std::vector<CodeBlock> blocks =
      code_blocks(read_file(std::filesystem::path(PROJECT_ROOT) / "runner/README.md"));
  ASSERT_GE(blocks.size(), 10U);
  for (const CodeBlock& block : blocks) {
    ASSERT_FALSE(block.source.empty()) << "a code block without its source:\n" << block.code;
    const std::size_t space = block.source.find(" [");
    ASSERT_NE(space, std::string::npos) << block.source;
    const std::string file = block.source.substr(0, space);
    const std::string mark = block.source.substr(space + 2, block.source.size() - space - 3);
    EXPECT_EQ(block.code, marked_region(file, mark)) << block.source;
  }
}

}  // namespace
